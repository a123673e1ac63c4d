#include "marketdata/FetchTextWithRetry.h"

#include "common/CancelToken.h"
#include "service/vurHTTP.h"

#include <exception>

namespace morlix {

namespace {

constexpr int attempts = 3;

} // namespace

FetchedText FetchTextWithRetry(const QString& address, CancelToken* cancel)
{
    FetchedText result;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            TzypHTTP http(TransferPolicy::download(), cancel);
            result.text = http.DownloadToText(address).text;
            result.error = http.LastError();
        } catch (const std::exception& e) {
            result.text.clear();
            result.error = QString::fromLocal8Bit(e.what());
        }
        if (result.error.isEmpty() || (cancel && cancel->isCanceled()))
            break;
    }
    return result;
}

} // namespace morlix
