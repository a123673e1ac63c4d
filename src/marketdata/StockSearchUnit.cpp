/*
 * Searches a directory of byte entries for a substring by scanning one joined block instead of
 * entry after entry. setItems builds a new block aside and swaps the shared pointer under the
 * lock; Search takes its own reference to the current block and keeps it with the results. A
 * replaced directory therefore lives until the last search that used it lets go.
 */
#include "marketdata/StockSearchUnit.h"

#include <algorithm>
#include <cstring>

namespace morlix {

// All entries in one block, each followed by a NUL (which no entry holds), so one memmem scans the
// whole directory; `starts` holds where each entry begins, plus the end of the block.
struct TStockSearch::Entries
{
    QList<QByteArray> items;
    QByteArray block;
    std::vector<qsizetype> starts;
};

namespace {

QByteArray upperAscii(QByteArrayView text)
{
    QByteArray upper = text.toByteArray();
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace

// The single start 0 is the end of an empty block, so the rule of one start more than entries
// holds from the beginning.
TStockSearch::TStockSearch(int maxResults)
    : m_maxResults(maxResults), m_entries(std::make_shared<const Entries>(Entries{{}, {}, {0}}))
{
}

TStockSearch::~TStockSearch() = default;

int TStockSearch::MaxResults() const
{
    return m_maxResults;
}

std::shared_ptr<const TStockSearch::Entries> TStockSearch::entries() const
{
    QMutexLocker lock(&m_entriesLock);
    return m_entries;
}

QList<QByteArray> TStockSearch::Items() const
{
    return entries()->items;
}

qsizetype TStockSearch::count() const
{
    return entries()->items.size();
}

void TStockSearch::setItems(const QList<QByteArray>& entries)
{
    auto next = std::make_shared<Entries>();
    next->items.reserve(entries.size());
    next->starts.reserve(entries.size() + 1);
    qsizetype total = 0;
    for (const QByteArray& entry : entries)
        total += entry.size() + 1;
    next->block.reserve(total);
    for (const QByteArray& entry : entries) {
        QByteArray item = entry.contains('\0') ? QByteArray(entry).replace('\0', QByteArrayView()) : entry;
        next->starts.push_back(next->block.size());
        next->block.append(item);
        next->block.append('\0');
        next->items.append(std::move(item));
    }
    next->starts.push_back(next->block.size());
    // The lock covers just the swap; the new block is finished by then, so readers hardly wait.
    QMutexLocker lock(&m_entriesLock);
    m_entries = std::move(next);
}

void TStockSearch::Search(QByteArrayView query)
{
    QByteArray upper = upperAscii(query);
    std::shared_ptr<const Entries> current = entries();
    // The pointer is compared too, since the same query over a new directory must be searched
    // again.
    if (upper == m_lastQuery && current == m_searched)
        return;
    m_lastQuery = std::move(upper);
    m_searched = std::move(current);
    m_results.clear();
    if (m_lastQuery.isEmpty() || m_lastQuery.contains('\0'))
        return;

    const QByteArray& block = m_searched->block;
    const std::vector<qsizetype>& starts = m_searched->starts;
    qsizetype from = 0;
    while (m_results.size() < m_maxResults && from < block.size()) {
        const void* hit = memmem(block.constData() + from, static_cast<size_t>(block.size() - from),
                                 m_lastQuery.constData(), static_cast<size_t>(m_lastQuery.size()));
        if (!hit)
            break;
        const qsizetype offset = static_cast<const char*>(hit) - block.constData();
        // The first start beyond the hit belongs to the next entry. With starts 0, 5, 9 and a hit
        // at 6, next is 9, begin is 5 and the entry is 9 - 1 - 5 = 3 bytes long.
        const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
        const qsizetype begin = *(next - 1);
        const qsizetype length = std::min(*next - 1 - begin, ResultBytes);
        m_results.append(block.mid(begin, length));
        // Goes on at the next entry, so one that holds the query twice is listed once.
        from = *next;
    }
}

const QList<QByteArray>& TStockSearch::Results() const
{
    return m_results;
}

const QByteArray& TStockSearch::LastQuery() const
{
    return m_lastQuery;
}

} // namespace morlix
