// A deliberate data race. The ThreadSanitizer run must report it and fail; if it passes, the
// suppression file has grown wide enough to hide real races.
#include <thread>

namespace {

int sharedCounter = 0;

void raceOnSharedCounter()
{
    for (int i = 0; i < 10000; ++i)
        ++sharedCounter;
}

} // namespace

int main()
{
    std::thread first(raceOnSharedCounter);
    std::thread second(raceOnSharedCounter);
    first.join();
    second.join();
    return sharedCounter > 0 ? 0 : 1;
}
