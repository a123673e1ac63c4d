#pragma once

#include <QtGlobal>

namespace morlix::server {

// What one HTTP client may take of the server. Every request the contest client sends is far below
// these; they bound what a hostile or broken client can hold or block.
struct HttpLimits
{
    // Request line and header lines together, up to the blank line (431 beyond).
    qsizetype maxHeadBytes = 16 * 1024;
    // Request body: form posts of dll/ and the community site (413 beyond).
    qint64 maxBodyBytes = 64 * 1024;
    // Fields of one form body or query.
    qsizetype maxFormFields = 64;
    // Stock codes of one quote request.
    qsizetype maxQuoteCodes = 1000;
    // From the first byte of a request until its head and body are in (408 and close beyond).
    qint64 requestTimeoutMs = 15'000;
    // A connection without a request under way, or whose reply the client does not read, is closed
    // after this long.
    qint64 idleTimeoutMs = 15'000;
    // Open connections; further clients wait in the listen backlog until one closes.
    int maxConnections = 4096;
    // With TLS, on this port and the tracking port: from a connection until its handshake is done (up
    // to twice this for a client that has begun it), and how many may be in their handshake at once
    // (one more drops the oldest). Connections in their handshake are not counted as open.
    int handshakeTimeoutMs = 10'000;
    int maxHandshakes = 1024;
};

} // namespace morlix::server
