#pragma once

#include <QtGlobal>

#include <thread>

namespace morlix {

// Loads fontconfig's configuration and font caches on a thread of its own from the start of the
// process, so that the first text a window measures finds them loaded instead of loading them then
// (about 7 ms). Fontconfig's initialisation is safe to call from any thread, and a second caller
// that comes before the first has finished loads a configuration of its own and keeps one; waiting
// before the first window is made spares that second load.
class FontConfigWarmUp final
{
    Q_DISABLE_COPY_MOVE(FontConfigWarmUp)

public:
    FontConfigWarmUp();
    // Waits for the thread.
    ~FontConfigWarmUp();

    // Returns once fontconfig is loaded; any number of calls.
    void wait();

private:
    std::thread m_thread;
};

} // namespace morlix
