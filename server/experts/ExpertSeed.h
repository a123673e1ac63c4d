#pragma once

#include "common/Result.h"

#include <QSqlDatabase>

namespace morlix::server {

class Market;

// Every start: the server's own scripted expert "robot" (made once per data folder), and a new random
// password for every scripted expert. The server trades for them; nobody is to sign in to them, and a
// folder made by an older server had given "robot" the demo accounts' published password.
[[nodiscard]] Status prepareScriptedExperts(QSqlDatabase db, Market& market);

} // namespace morlix::server
