/*
 * Keeps the quote server position and addresses under one mutex, which each public call holds for
 * its whole step.
 */
#include "settings/QuoteServerChoice.h"

namespace morlix {

void QuoteServerChoice::reset(QStringList urls, int index)
{
    const std::lock_guard lock(m_mutex);
    m_urls = std::move(urls);
    m_index = index >= 0 && index < m_urls.size() ? index : 0;
}

QuoteServerChoice::Choice QuoteServerChoice::current() const
{
    const std::lock_guard lock(m_mutex);
    return choiceLocked();
}

QuoteServerChoice::Choice QuoteServerChoice::advance()
{
    const std::lock_guard lock(m_mutex);
    if (!m_urls.isEmpty())
        m_index = (m_index + 1) % static_cast<int>(m_urls.size());
    return choiceLocked();
}

QuoteServerChoice::Choice QuoteServerChoice::advanceFrom(const Choice& failed)
{
    const std::lock_guard lock(m_mutex);
    // With three servers, if two polls fail on server 0, the first moves to 1; the second no
    // longer matches and gets 1 back.
    if (!m_urls.isEmpty() && choiceLocked() == failed)
        m_index = (m_index + 1) % static_cast<int>(m_urls.size());
    return choiceLocked();
}

// The caller must hold m_mutex, which is not recursive. With no addresses, value() yields an empty
// one.
QuoteServerChoice::Choice QuoteServerChoice::choiceLocked() const
{
    return {m_index, m_urls.value(m_index)};
}

void QuoteServerChoice::setMarketAlwaysOpen(bool alwaysOpen)
{
    const std::lock_guard lock(m_mutex);
    m_marketAlwaysOpen = alwaysOpen;
}

bool QuoteServerChoice::marketAlwaysOpen() const
{
    const std::lock_guard lock(m_mutex);
    return m_marketAlwaysOpen;
}

} // namespace morlix
