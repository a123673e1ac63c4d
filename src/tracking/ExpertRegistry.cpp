/*
 * Files each order under its server's list and then its expert, creating both on first use, and
 * tells the caller whether the record was new.
 */
#include "tracking/ExpertRegistry.h"

namespace morlix {

using userhashlist::TUserHashList;
using userhashlist::TUserInfo;

TUserHashList* ExpertRegistry::RegistryFor(int serverId)
{
    if (serverId <= 0) {
        return nullptr;
    }
    // An existing list is returned untouched; map nodes don't move, so the pointer holds until
    // ClearRegistry.
    return &m_lists.try_emplace(serverId).first->second;
}

void ExpertRegistry::ClearRegistry()
{
    m_lists.clear();
}

ExpertRegistry::Outcome ExpertRegistry::storeOrder(const TrackOrderRecord& record)
{
    TUserHashList* list = RegistryFor(record.ServerId);
    if (list == nullptr) {
        return {};
    }
    TUserInfo* expert = list->Find(record.ExpertId).info;
    if (expert == nullptr) {
        auto created = std::make_unique<TUserInfo>();
        // The raw pointer is taken before ownership moves into the list.
        expert = created.get();
        list->Add(record.ExpertId, std::move(created));
    }
    if (expert->HasOrder(record.OrderNo, record.Status)) {
        return {false, expert->OrderCount()};
    }
    expert->AddOrder(record.OrderNo, record);
    return {true, expert->OrderCount()};
}

} // namespace morlix
