#pragma once

// The calendar rules that the order checks apply are in common/TradingCalendar.h, below market data.
#include "common/TradingCalendar.h"

#include <QString>

namespace morlix {

// The name of an order kind letter as the service and the tracking server send it; empty for a
// letter that names no kind.
QString OrderKindName(char kind);
// The name of an order status number 0 to 4; a number above 4 also reads "未知".
QString OrderStatusName(quint8 status);

} // namespace morlix
