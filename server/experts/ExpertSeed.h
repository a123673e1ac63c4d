#pragma once

#include "common/Result.h"

#include <QSqlDatabase>

namespace morlix::server {

class Market;

// Once per data folder: a scripted expert, and tracking subscriptions for the demo accounts "demo"
// and "vipdemo", who follow the demo expert "expert" and the scripted one.
[[nodiscard]] Status seedTrackingDemo(QSqlDatabase db, Market& market);

} // namespace morlix::server
