#pragma once

namespace morlix {

// Debian's QtCore is not built for ThreadSanitizer, so the lock of the event queue that carries a
// job's result to the user-interface thread is invisible to it, and a result built on the job's
// thread (a list of rows, say) looks unsynchronised where the receiver reads it. BackgroundJob's
// deliver() calls this after the result is built and before emitting, and deliverTo()'s receiver
// before reading: a hand-over that ThreadSanitizer follows. The lock is held only for an instant.
void passQueuedHandover();

} // namespace morlix
