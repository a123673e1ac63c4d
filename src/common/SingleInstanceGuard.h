#pragma once

#include <QString>

namespace morlix {

// One running copy per machine. The lock is held until the process ends, however it ends.
class SingleInstanceGuard
{
public:
    virtual ~SingleInstanceGuard() = default;
    // True when this process now holds the lock named `name`; false when another process holds it.
    virtual bool acquire(const QString& name) = 0;
};

} // namespace morlix
