#pragma once

#include "service/TransferFailure.h"
#include "service/TransferPolicy.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <functional>

namespace morlix {

// Whether `url` is an https address (the scheme without regard to case).
bool isSecureAddress(QByteArrayView url);

// What one HTTP transfer asks for: a GET, or a POST when `postBody` is set; http and https only, at
// most five redirects followed. An https address is verified against the installed TlsTrust, and
// is never redirected to a plain address.
struct HttpRequest
{
    QByteArray url;
    QByteArray agent;
    // Extra header lines, "Name: value".
    QList<QByteArray> headers;
    bool post = false;
    QByteArray postBody;
    // The whole Cookie header value; none when empty.
    QByteArray cookie;
    bool http10 = false;
    ProxyMode proxy = ProxyMode::Direct;
    // Each transfer on a connection of its own.
    bool freshConnection = false;
    // Largest piece handed to the body sink at once; 0 leaves libcurl's own.
    long bufferSize = 0;
    TransferLimits limits;
};

// One HTTP transfer on a libcurl easy handle: its options, the body and header callbacks, the size
// cap. The caller drives it in a multi handle of its own (a worker loop or a blocking wait) and
// calls finish with libcurl's result. Every body byte goes to the sink; a sink that returns false
// ends the transfer with a write error.
class HttpTransfer
{
public:
    using BodySink = std::function<bool(const char* data, qsizetype size)>;

    struct Outcome
    {
        CURLcode result = CURLE_OK;
        TransferFailure failure = TransferFailure::None;
        // Of the last status line received (redirects bring several); 0 when none arrived.
        int statusCode = 0;
        QByteArray reasonText;
        // The final reply's headers were all in: a later failure broke the body.
        bool headersDone = false;
        // The body passed maxBytes; the transfer was stopped there.
        bool tooLarge = false;
        // The system's error number of a failed connect, or 0.
        int osError = 0;
        // The request went out on a connection. A transfer that fails after it leaves open whether the
        // server acted on it; one that fails before it (no name, no connection) was never seen there.
        bool requestSent = false;
        // libcurl's own words on the failure; for TrustUnavailable, the message naming the file.
        QString errorText;
    };

    HttpTransfer(HttpRequest request, BodySink sink);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Makes the easy handle and sets every option; false when libcurl refuses one, or when an https
    // address cannot be verified because the contest's authorities file is unusable. Either way the
    // transfer is not started, and finish(CURLE_FAILED_INIT) says why.
    [[nodiscard]] bool setUp();
    CURL* handle() const { return m_easy; }
    const HttpRequest& request() const { return m_request; }

    // What came of the transfer that ended with `result`. A body over the cap writes one log line.
    Outcome finish(CURLcode result);

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self) noexcept;
    static size_t onHeader(char* data, size_t size, size_t count, void* self) noexcept;
    size_t takeBody(const char* data, qsizetype bytes);
    size_t takeHeader(const char* data, size_t bytes);

    const HttpRequest m_request;
    const BodySink m_sink;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};
    qint64 m_received = 0;
    Outcome m_outcome;
    // The headers being read belong to an interim reply (1xx) or to a redirect, which is followed.
    bool m_inRedirect = false;
    // Why setUp refused to start; None when it did not.
    TransferFailure m_refused = TransferFailure::None;
    QString m_refusalText;
};

} // namespace morlix
