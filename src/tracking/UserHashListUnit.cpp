/*
 * Keeps the orders of the followed experts in memory and finds experts and orders by key, with
 * letter case ignored. A TUserHashList owns its experts in a vector sorted by folded user id, and
 * each TUserInfo keeps its orders in arrival order beside a hash from folded key to their indexes.
 * Both sides depend on foldKey: storing and looking up must fold alike, or an entry that is
 * present is not found.
 */
#include "tracking/UserHashListUnit.h"

#include "common/GbkCodec.h"

#include <algorithm>

namespace morlix::userhashlist {

QByteArray foldKey(QByteArrayView key)
{
    const bool ascii =
        std::all_of(key.begin(), key.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
    // A GBK trail byte can look like an ASCII letter, so text with double-byte characters is folded
    // as text; pure ASCII folds the same way byte by byte, only faster.
    return ascii ? key.toByteArray().toLower() : fromGbk(key).toCaseFolded().toUtf8();
}

void TUserInfo::AddOrder(const QByteArray& key, const TrackOrderRecord& record)
{
    // The index is taken before the append, so it is the place the new record is about to fill.
    m_byKey[foldKey(key)].push_back(static_cast<int>(m_orders.size()));
    m_orders.push_back({key, record});
}

void TUserInfo::ClearOrders()
{
    // Both containers are emptied together, since an index left in the hash would point past the
    // end of m_orders.
    m_orders.clear();
    m_byKey.clear();
}

int TUserInfo::FindOrder(QByteArrayView key) const
{
    const auto it = m_byKey.constFind(foldKey(key));
    // front() needs no check for an empty list, because a hash entry is only made when AddOrder
    // puts an index in it.
    return it == m_byKey.cend() ? -1 : it->front();
}

const TrackOrderRecord* TUserInfo::GetOrder(int index) const
{
    if (index < 0 || index >= OrderCount()) {
        return nullptr;
    }
    return &m_orders[static_cast<size_t>(index)].record;
}

bool TUserInfo::HasOrder(QByteArrayView key, quint8 status) const
{
    const auto it = m_byKey.constFind(foldKey(key));
    if (it == m_byKey.cend()) {
        return false;
    }
    return std::any_of(it->begin(), it->end(), [&](int index) {
        return m_orders[static_cast<size_t>(index)].record.Status == status;
    });
}

std::vector<TUserHashList::Entry>::const_iterator TUserHashList::lowerBound(const QByteArray& folded) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), folded,
                            [](const Entry& entry, const QByteArray& key) { return entry.folded < key; });
}

int TUserHashList::Add(const QByteArray& userId, std::unique_ptr<TUserInfo> info)
{
    if (Count() == m_capacity) {
        m_capacity += CapacityStep;
    }
    QByteArray folded = foldKey(userId);
    const auto at = lowerBound(folded);
    // The position becomes a number before the insertion, which invalidates the iterator.
    const auto index = at - m_entries.begin();
    m_entries.insert(at, Entry{std::move(folded), userId, std::move(info)});
    return static_cast<int>(index);
}

TUserHashList::Found TUserHashList::Find(QByteArrayView userId) const
{
    const QByteArray folded = foldKey(userId);
    const auto at = lowerBound(folded);
    // The lower bound is the first id not less than the one sought, so it can be a different
    // expert and must be compared.
    if (at == m_entries.end() || at->folded != folded) {
        return {};
    }
    return {static_cast<int>(at - m_entries.begin()), at->info.get()};
}

QByteArray TUserHashList::GetKey(int index) const
{
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].userId : QByteArray();
}

TUserInfo* TUserHashList::GetInfo(int index) const
{
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].info.get() : nullptr;
}

void TUserHashList::Clear()
{
    m_entries.clear();
}

} // namespace morlix::userhashlist
