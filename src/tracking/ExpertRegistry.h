#pragma once

#include "tracking/UserHashListUnit.h"

#include <map>

namespace morlix {

// Every order stored by the tracking window, one expert list per server id. Lists are keyed by id,
// not kept at positions, so a pushed id decides nothing about how much memory the registry takes;
// an id of 0 or less names no server and has no list.
class ExpertRegistry
{
public:
    using Lists = std::map<int, userhashlist::TUserHashList>;

    // The list of a server id, created on first use; null for an id of 0 or less.
    userhashlist::TUserHashList* RegistryFor(int serverId);
    // Lists in the order of their server ids.
    const Lists& lists() const { return m_lists; }
    void ClearRegistry();

    struct Outcome
    {
        // The record was new and is now stored.
        bool stored = false;
        // The expert's stored orders after the record.
        int orderCount = 0;
    };
    // Finds or adds the record's expert and stores the record when it is new: when no copy stored
    // under its order number has its status. So an order that goes from reported to filled is
    // stored twice, once per status, and the same record pushed again is not stored. A record whose
    // server id is 0 or less is never stored.
    Outcome storeOrder(const TrackOrderRecord& record);

private:
    Lists m_lists;
};

} // namespace morlix
