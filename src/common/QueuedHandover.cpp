/*
 * Locks and releases one process-wide mutex, ordering the threads that pass through.
 */
#include "common/QueuedHandover.h"

#include <mutex>

namespace morlix {

void passQueuedHandover()
{
    static std::mutex handover;
    const std::lock_guard lock(handover);
}

} // namespace morlix
