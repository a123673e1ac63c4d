#pragma once

#include "service/ServiceRequest.h"
#include "service/TransferPolicy.h"

#include <QByteArray>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace morlix {

// The worker thread that carries the application-server POSTs of one service client. It runs a libcurl multi
// handle, so any number of requests are in flight at once; a new request wakes it at once.
// Each request's objects are released when it completes; requests still running when the
// transport is destroyed (program end) are dropped without completing. A request ends at the latest
// when its policy's limits say so.
//
// A request to a plain http address goes out as HTTP/1.0 on a connection of its own. Requests to
// https addresses are HTTP/1.1 and share the connections that the multi handle keeps open, so only
// the first request to a server pays for the TLS handshake.
class ServiceTransport
{
public:
    struct Post
    {
        QByteArray url;
        QByteArray body;
        QByteArray cookie;
        // Called once on the transport thread with the outcome.
        std::function<void(ServiceReply)> complete;
    };

    explicit ServiceTransport(TransferPolicy policy);
    ~ServiceTransport();
    ServiceTransport(const ServiceTransport&) = delete;
    ServiceTransport& operator=(const ServiceTransport&) = delete;

    void start(Post post);

private:
    struct Transfer;
    void run();
    void addPending();
    void finishDone();

    const TransferPolicy m_policy;
    CURLM* m_multi = nullptr;
    std::mutex m_mutex;
    std::vector<Post> m_pending;
    bool m_stop = false;
    std::vector<std::unique_ptr<Transfer>> m_active;
    std::thread m_thread;
};

} // namespace morlix
