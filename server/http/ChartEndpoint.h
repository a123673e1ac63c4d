#pragma once

#include "http/HttpResponse.h"
#include "http/RequestTarget.h"

namespace morlix::server {

class Market;

// The quote servers' "chart.dll": "stock" names one quote code, "kind" is "minute" or "day", "count"
// (days, 1 to maxChartDays, 120 when absent or empty) bounds a daily reply. A request outside that gets 400
// with a line that says why; a database failure gets 500.
HttpResponse chartResponse(Market& market, const RequestTarget& target);

inline constexpr int maxChartDays = 500;

} // namespace morlix::server
