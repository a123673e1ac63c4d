#pragma once

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace morlix {

// Multi handles whose connection caches keep https connections open between downloads. A download
// of an https address borrows one and gives it back with its connections, so the next quote poll
// of the same server reuses the connection instead of paying for a new TLS handshake. Each handle
// is used by one thread at a time: libcurl does not support one connection cache in use by several
// threads at once. Safe from any thread.
class SecureConnectionPool
{
public:
    // Handles kept idle; one more given back is cleaned up with its connections.
    static constexpr std::size_t MaxIdle = 4;

    // The program's pool, for every downloader.
    static SecureConnectionPool& shared();

    SecureConnectionPool() = default;
    ~SecureConnectionPool();
    SecureConnectionPool(const SecureConnectionPool&) = delete;
    SecureConnectionPool& operator=(const SecureConnectionPool&) = delete;

    // An idle handle, or a new one (null when libcurl cannot make one).
    CURLM* borrow();
    // Takes back a handle with no transfer in it.
    void giveBack(CURLM* multi);

private:
    std::mutex m_mutex;
    std::vector<CURLM*> m_idle;
};

} // namespace morlix
