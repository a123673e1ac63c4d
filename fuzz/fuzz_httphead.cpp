// Bytes a client sends to the contest server: any head is accepted or refused without crashing, the
// end of the head is found the same however the bytes are cut into reads, an accepted head never
// announces a body over the limit, its target reads as QUrl reads it, and a refusal always carries a
// 4xx or 5xx status.
#include "http/HttpRequest.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const morlix::server::HttpLimits limits;

    const qsizetype end = morlix::server::findHeadEnd(bytes);
    const qsizetype cut = size == 0 ? 0 : static_cast<qsizetype>(data[0] % (size + 1));
    const qsizetype firstPiece = morlix::server::findHeadEnd(bytes.first(cut));
    const qsizetype resumed = firstPiece >= 0 ? firstPiece : morlix::server::findHeadEnd(bytes, cut);
    if (resumed != end)
        std::abort();
    if (end < 0)
        return 0;

    const auto parsed = morlix::server::parseRequestHead(bytes.first(end), limits);
    if (const auto* request = std::get_if<morlix::server::HttpRequest>(&parsed)) {
        if (request->contentLength < 0 || request->contentLength > limits.maxBodyBytes ||
            request->method.isEmpty())
            std::abort();
        const QUrl url = QUrl::fromEncoded(request->target.text(), QUrl::StrictMode);
        if (!url.isValid() || request->target.path() != url.path() ||
            request->target.encodedQuery() != url.query(QUrl::FullyEncoded).toLatin1())
            std::abort();
    } else if (const int status = std::get<morlix::server::HttpRefusal>(parsed).status;
               status < 400 || status > 599) {
        std::abort();
    }
    return 0;
}
