#pragma once

namespace morlix {

// Debian's QtCore is not built for ThreadSanitizer, so the lock of the event queue that carries a
// job's result to the user-interface thread is invisible to it, and a result built on the job's
// thread (a list of rows, say) looks unsynchronised where the receiver reads it. A job that hands over
// such a result calls this after building it and before emitting; the receiver calls it before
// reading: a hand-over that ThreadSanitizer follows. The lock behind it is held only for an instant.
void passQueuedHandover();

} // namespace morlix
