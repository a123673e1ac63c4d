#pragma once

#include "protocol/TrackProtocol.h"
#include "store/AccountStore.h"
#include "store/CommunityQueries.h"

namespace morlix::server {

// The pushed record of an expert's order: the contract number, the expert's account key and shown
// name, the code behind four characters of market, prices in thousandths, times as OLE dates. Orders
// placed after the day's settlement belong to the next trading day but were placed `today`.
TrackOrderRecord trackRecordOf(const OrderView& order, const Account& expert, int serverId,
                               const QDate& today);

// The first bytes of a GBK text that fit `width` without cutting a double-byte character.
QByteArray gbkPrefix(const QByteArray& gbk, int width);

} // namespace morlix::server
