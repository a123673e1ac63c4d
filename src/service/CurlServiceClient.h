#pragma once

#include "service/ServiceClient.h"
#include "service/TransferPolicy.h"

#include <memory>

namespace morlix {

class ServiceTransport;

// The service client of the program: one libcurl transport thread that carries every request. Its
// destructor drops the requests still running without completing them, so it is made before the
// windows that use it and destroyed after them. Every request ends within the limits: a server that
// accepts the connection and never answers fails the request within the policy's time limit.
class CurlServiceClient final : public ServiceClient
{
public:
    explicit CurlServiceClient(TransferPolicy policy = TransferPolicy::serviceRequest());
    ~CurlServiceClient() override;

    void PostServiceRequest(const ServiceRequestContext& ctx, const QString& url, const FormFields& fields,
                            QObject* owner, ServiceReplyHandler onDone) override;

private:
    std::unique_ptr<ServiceTransport> m_transport;
};

} // namespace morlix
