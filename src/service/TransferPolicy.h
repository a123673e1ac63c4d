#pragma once

#include <QtGlobal>

namespace morlix {

// How a transfer reaches the server. The values are the downloader's access kinds.
enum class ProxyMode : quint8 {
    Direct = 0,
    // Through the proxy of the environment variables.
    System = 1,
    // As System: there is no automatic proxy discovery to leave out here.
    SystemWithoutDiscovery = 2,
    // A named proxy; none is ever named, so this is a direct connection.
    NamedProxy = 3,
};

// How long a transfer may wait and how much it may take in. A limit of 0 seconds, or a negative
// size, is no limit of that kind.
struct TransferLimits
{
    // For the connection to be made.
    int connectSeconds = 10;
    // For the whole transfer, from start to the last byte.
    int totalSeconds = 0;
    // While the transfer moves slower than one byte a second.
    int lowSpeedSeconds = 0;
    // Bytes of body; a larger body fails the transfer with TransferFailure::TooLarge.
    qint64 maxBytes = -1;
};

// The limits and the proxy mode of each kind of transfer the client makes, in one place.
struct TransferPolicy
{
    ProxyMode proxy = ProxyMode::System;
    TransferLimits limits;

    // Every text the downloader fetches (notice, online count, code list, config.ini, quotes, the
    // adverts' list, the news page) is far smaller than this.
    static constexpr qint64 MaxTextBytes = 4 * 1024 * 1024;
    static constexpr qint64 MaxAdvertPictureBytes = 2 * 1024 * 1024;

    // Application-server requests: a server that accepts the connection and never answers fails the
    // request after 30 s, so the page that sent it comes back usable.
    static constexpr TransferPolicy serviceRequest()
    {
        return {ProxyMode::Direct, {.connectSeconds = 10, .totalSeconds = 30, .maxBytes = 16 * 1024 * 1024}};
    }
    // Downloads on worker threads. A stalled server ends one (and the join of its thread) within
    // these limits even when nobody cancels it.
    static constexpr TransferPolicy download()
    {
        return {ProxyMode::System, {.connectSeconds = 10, .lowSpeedSeconds = 30, .maxBytes = MaxTextBytes}};
    }
    // The pictures of the news page.
    static constexpr TransferPolicy picture() { return download(); }
    // The advert pictures stored for the order pages.
    static constexpr TransferPolicy advert()
    {
        TransferPolicy policy = download();
        policy.limits.maxBytes = MaxAdvertPictureBytes;
        return policy;
    }

    constexpr TransferPolicy withProxy(ProxyMode mode) const
    {
        TransferPolicy policy = *this;
        policy.proxy = mode;
        return policy;
    }
    constexpr TransferPolicy withLimits(TransferLimits newLimits) const
    {
        TransferPolicy policy = *this;
        policy.limits = newLimits;
        return policy;
    }
};

} // namespace morlix
