/*
 * Lends out libcurl multi handles and keeps a few returned ones for reuse, with a mutex guarding
 * the idle list.
 */
#include "service/SecureConnectionPool.h"

#include "service/CurlGlobal.h"

namespace morlix {

SecureConnectionPool& SecureConnectionPool::shared()
{
    static SecureConnectionPool pool;
    return pool;
}

SecureConnectionPool::~SecureConnectionPool()
{
    for (CURLM* multi : m_idle)
        curl_multi_cleanup(multi);
}

CURLM* SecureConnectionPool::borrow()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            // The handle returned last is lent first, as its connections are the likeliest to be
            // still open.
            CURLM* multi = m_idle.back();
            m_idle.pop_back();
            return multi;
        }
    }
    ensureCurlGlobalInit();
    return curl_multi_init();
}

void SecureConnectionPool::giveBack(CURLM* multi)
{
    if (multi == nullptr)
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.size() < MaxIdle) {
            m_idle.push_back(multi);
            return;
        }
    }
    // Cleanup closes connections and may take time, so it runs after the lock is released.
    curl_multi_cleanup(multi);
}

} // namespace morlix
