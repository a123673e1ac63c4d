/*
 * Takes one line per call and moves the index on before looking for the separator, so a line
 * without one uses up its tick but cannot stall the rotation.
 */
#include "mainwindow/NoticeRotation.h"

namespace morlix {

bool NoticeRotation::Tick(const QStringList& noticeLines)
{
    if (noticeLines.isEmpty())
        return false;
    if (m_noticeIndex >= noticeLines.size())
        m_noticeIndex = 0;
    const QString& line = noticeLines.at(m_noticeIndex);
    ++m_noticeIndex;
    // Only the first bar separates: "a|b|c" gives the caption "a" and the link "b|c".
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return false;
    m_caption = line.first(bar);
    m_noticeUrl = line.sliced(bar + 1);
    return true;
}

} // namespace morlix
