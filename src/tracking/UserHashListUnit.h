#pragma once

#include "protocol/TrackProtocol.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <vector>

// The expert registry: every order pushed for the followed experts of one server during the
// program's run, grouped by expert. Its TUserInfo is one followed expert; the signed-in user's
// profile of the same name lives in morlix::TUserInfo, so this unit has a namespace of its own.
namespace morlix::userhashlist {

// Keys (order numbers, user ids) are GBK bytes compared without regard to letter case.
QByteArray foldKey(QByteArrayView key);

// One followed expert and copies of the orders received for it, in arrival order. An order that
// changes status is stored again beside its earlier copies under the same key.
class TUserInfo
{
public:
    TUserInfo() = default;
    TUserInfo(const TUserInfo&) = delete;
    TUserInfo& operator=(const TUserInfo&) = delete;

    // Appends a copy under the key, also when the key is already there.
    void AddOrder(const QByteArray& key, const TrackOrderRecord& record);
    void ClearOrders();
    // Stored copies, repeated keys included.
    int OrderCount() const { return static_cast<int>(m_orders.size()); }
    // Index of the first copy stored under the key, or -1.
    int FindOrder(QByteArrayView key) const;
    // Null when index is negative or past the end.
    const TrackOrderRecord* GetOrder(int index) const;
    // Whether any copy under the key has this status: a pushed order is new when none has.
    bool HasOrder(QByteArrayView key, quint8 status) const;

private:
    struct StoredOrder
    {
        QByteArray key;
        TrackOrderRecord record;
    };
    std::vector<StoredOrder> m_orders;
    // Folded key to the indexes of its copies, so that repeated pushes of one order stay cheap.
    QHash<QByteArray, std::vector<int>> m_byKey;
};

// The experts of one server, ordered by user id (letter case aside) and found by binary search.
class TUserHashList
{
public:
    static constexpr int InitialCapacity = 100000;
    static constexpr int CapacityStep = 10000;

    struct Found
    {
        int index = -1;
        TUserInfo* info = nullptr;
    };

    TUserHashList() = default;
    TUserHashList(const TUserHashList&) = delete;
    TUserHashList& operator=(const TUserHashList&) = delete;

    // Inserts in order and gives the index. The caller adds only ids that Find did not find.
    int Add(const QByteArray& userId, std::unique_ptr<TUserInfo> info);
    Found Find(QByteArrayView userId) const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Empty when index is out of range.
    QByteArray GetKey(int index) const;
    // Null when index is out of range.
    TUserInfo* GetInfo(int index) const;
    // Destroys every expert with its orders.
    void Clear();
    // Room for experts, 100000 at first and 10000 more whenever an insertion finds it full. It is
    // counted, not reserved: memory follows the experts actually held, so that a server pushing many
    // server ids cannot make the client set aside room for a hundred thousand experts each time.
    int Capacity() const { return m_capacity; }

private:
    struct Entry
    {
        QByteArray folded;
        QByteArray userId;
        std::unique_ptr<TUserInfo> info;
    };
    std::vector<Entry>::const_iterator lowerBound(const QByteArray& folded) const;

    std::vector<Entry> m_entries;
    int m_capacity = InitialCapacity;
};

} // namespace morlix::userhashlist
