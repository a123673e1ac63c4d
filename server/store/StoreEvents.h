#pragma once

#include <QSqlDatabase>

class QSqlDriver;

namespace morlix::server {

// What a connection to the store tells the operator's metrics: every failure that went to the log,
// and every time a broken connection was opened again. Attached to the connection itself (its
// driver), so every copy of the handle reports to it; a connection without one reports to nobody.
class StoreEvents
{
public:
    virtual ~StoreEvents() = default;
    virtual void databaseFailed() = 0;
    virtual void reconnected() = 0;

    // `events` outlives the connection or is detached (nullptr) before it goes.
    static void attach(const QSqlDatabase& db, StoreEvents* events);
    static StoreEvents* of(const QSqlDriver* driver);
    static StoreEvents* of(const QSqlDatabase& db) { return of(db.driver()); }
};

} // namespace morlix::server
