#include "store/StoreEvents.h"

#include <QSqlDriver>
#include <QVariant>

namespace morlix::server {

namespace {

// The driver's dynamic property that keeps its connection's StoreEvents.
constexpr char eventsProperty[] = "morlixStoreEvents";

} // namespace

void StoreEvents::attach(const QSqlDatabase& db, StoreEvents* events)
{
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(eventsProperty, QVariant::fromValue(static_cast<void*>(events)));
}

StoreEvents* StoreEvents::of(const QSqlDriver* driver)
{
    if (!driver)
        return nullptr;
    return static_cast<StoreEvents*>(driver->property(eventsProperty).value<void*>());
}

} // namespace morlix::server
