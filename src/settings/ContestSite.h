#pragma once

#include <QString>
#include <QStringList>

namespace morlix {

// What the contest's own config.ini and site tell every window: the program's title, the site
// addresses of [URL] ("name=value" lines) and the lines of the scrolling notice. Written at start-up,
// when the main window reads config.ini again, and when the notice job delivers; user-interface
// thread only.
class ContestSite final
{
public:
    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    [[nodiscard]] const QStringList& urls() const { return m_urls; }
    void setUrls(const QStringList& urls);

    [[nodiscard]] const QStringList& noticeLines() const { return m_noticeLines; }
    // Replaces the lines as a whole: the notice job delivers the full list each time.
    void setNoticeLines(const QStringList& lines);

private:
    QString m_title;
    QStringList m_urls;
    QStringList m_noticeLines;
};

} // namespace morlix
