#pragma once

#include "common/Clock.h"

#include <QSqlDatabase>

namespace morlix::server {

// The system clock moved by the offset that the admin command "set-clock" stores in the data folder,
// so that tests and demos can run the market at any hour. The offset is read again at most once a
// second.
class ServerClock final : public Clock
{
public:
    explicit ServerClock(QSqlDatabase db) : m_db(std::move(db)) {}

    QDateTime now() const override;
    qint64 tickMs() const override;

private:
    qint64 offsetMs() const;

    QSqlDatabase m_db;
    mutable qint64 m_offsetMs = 0;
    mutable qint64 m_offsetReadAtTick = -1;
};

} // namespace morlix::server
