#include "startup/GlobalShare.h"

#include <QMutexLocker>

namespace morlix {

GlobalShare::GlobalShare(const QString& programFolder) : SoundFile(defaultSoundFile(programFolder)) {}

void GlobalShare::setNoticeLines(QStringList lines)
{
    const QMutexLocker locker(&m_noticeLock);
    m_noticeLines.swap(lines);
}

QStringList GlobalShare::noticeLines() const
{
    const QMutexLocker locker(&m_noticeLock);
    return m_noticeLines;
}

} // namespace morlix
