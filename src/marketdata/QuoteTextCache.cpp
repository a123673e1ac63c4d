#include "marketdata/QuoteTextCache.h"

namespace morlix {

QuoteTextCache::Entry& QuoteTextCache::entryFor(QByteArrayView code)
{
    // A key over the reply's own bytes finds a known stock without copying them.
    const auto known = m_entries.find(QByteArray::fromRawData(code.data(), code.size()));
    if (known != m_entries.end())
        return known.value();
    if (m_entries.size() >= maximumEntries)
        m_entries.clear();
    return m_entries[code.toByteArray()];
}

} // namespace morlix
