/*
 * Plain setters that replace the title, the addresses and the notice lines whole, without checks.
 */
#include "settings/ContestSite.h"

namespace morlix {

void ContestSite::setTitle(const QString& title)
{
    m_title = title;
}

void ContestSite::setUrls(const QStringList& urls)
{
    m_urls = urls;
}

void ContestSite::setNoticeLines(const QStringList& lines)
{
    m_noticeLines = lines;
}

} // namespace morlix
