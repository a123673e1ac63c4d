#pragma once

#include <functional>

namespace morlix::test {

// Runs the event loop of the calling thread until `done` holds; false when it still does not after
// `timeoutMs`. The only way tests wait for another thread or a socket: never a sleep.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace morlix::test
