#pragma once

namespace morlix {

// What went wrong with a transfer, as a value that callers test instead of comparing texts.
enum class TransferFailure {
    None,
    // The host name could not be resolved or the connection was refused.
    Refused,
    // A limit of time ran out: the connection, the whole transfer or a stalled body.
    TimedOut,
    // The body passed the policy's size limit; the transfer was stopped there.
    TooLarge,
    // The server's certificate failed verification (unknown authority, another host, expired). The
    // request was never sent.
    Certificate,
    // An https request was redirected to a plain address; the redirect was not followed.
    InsecureRedirect,
    // The authorities file of config.ini [App] CaFile is missing or unreadable: no https request is
    // made until it is mended.
    TrustUnavailable,
    // Stopped by a cancel.
    Cancelled,
    // Anything else: a connection lost, a malformed reply, a write that failed.
    Broken,
};

} // namespace morlix
