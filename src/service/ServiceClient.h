#pragma once

#include "service/ServiceRequest.h"

namespace morlix {

// Carries requests to the application servers. main() owns the one real client (CurlServiceClient)
// and hands it by reference to every window that talks to the service; tests hand a recording fake.
//
// Adding a request: build its FormFields with a function of the subsystem's core (as
// loginRequestFields does), call PostServiceRequest with the window as owner, and read the reply in
// the handler with CheckRequestDone, StreamToText and SplitReplyStatus.
class ServiceClient
{
public:
    ServiceClient() = default;
    virtual ~ServiceClient() = default;
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    // Sends an HTTP/1.0 POST of `fields` (percent-encoded GBK) + "&time=" + the time text to `url`,
    // with the cookie token of ctx.userId + the same time text, and returns at once. `onDone` is
    // called exactly once, on the thread of `owner`, through that thread's event loop (never from
    // inside this call) - unless `owner` is destroyed first, in which case it is never called and the
    // request's objects are released all the same. Must be called on the thread of `owner`. Any
    // number of requests may be in flight; each completes independently.
    virtual void PostServiceRequest(const ServiceRequestContext& ctx, const QString& url,
                                    const FormFields& fields, QObject* owner, ServiceReplyHandler onDone) = 0;
};

} // namespace morlix
