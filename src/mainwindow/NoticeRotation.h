#pragma once

#include <QString>
#include <QStringList>

namespace morlix {

// The notice line of the main window: every tick shows the next line of NoticeLines ("text|link"),
// wrapping to the first; a line without "|" keeps what is shown; a list that shrank below the
// position starts again at its first line.
class NoticeRotation
{
public:
    static constexpr int IntervalMs = 5000;

    // True when the caption or link changed.
    bool Tick(const QStringList& noticeLines);

    int NoticeIndex() const { return m_noticeIndex; }
    const QString& Caption() const { return m_caption; }
    const QString& NoticeUrl() const { return m_noticeUrl; }

private:
    int m_noticeIndex = 0;
    QString m_caption;
    QString m_noticeUrl;
};

} // namespace morlix
