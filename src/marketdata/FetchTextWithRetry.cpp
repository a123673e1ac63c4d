#include "marketdata/FetchTextWithRetry.h"

#include "webcontent/vurHTTP.h"

#include <exception>

namespace morlix {

namespace {

constexpr int attempts = 3;
constexpr quint8 systemProxySettings = 1;

} // namespace

FetchedText FetchTextWithRetry(const QString& address)
{
    FetchedText result;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            TzypHTTP http(systemProxySettings);
            result.text = http.DownloadToText(address).text;
            result.error = http.LastError();
        } catch (const std::exception& e) {
            result.text.clear();
            result.error = QString::fromLocal8Bit(e.what());
        }
        if (result.error.isEmpty())
            break;
    }
    return result;
}

} // namespace morlix
