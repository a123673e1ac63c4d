#pragma once

#include "common/Clock.h"

#include <QSqlDatabase>

namespace morlix::server {

// A clock (the system's, from main) moved by the offset that the admin command "set-clock" stores in
// the data folder, so that tests and demos can run the market at any hour. The offset is read again at
// most once a second of `base`'s tick.
class ServerClock final : public Clock
{
public:
    ServerClock(QSqlDatabase db, const Clock& base) : m_db(std::move(db)), m_base(base) {}

    QDateTime now() const override;
    qint64 tickMs() const override;

private:
    qint64 offsetMs() const;

    QSqlDatabase m_db;
    const Clock& m_base;
    mutable qint64 m_offsetMs = 0;
    mutable qint64 m_offsetReadAtTick = -1;
};

} // namespace morlix::server
