/*
 * Turns SIGHUP into a Qt signal by way of a socket pair. onHangup() writes a byte to one end, the
 * notifier wakes the event loop at the other, and drain() empties it and emits received(). The
 * descriptors are file-level state because a signal handler gets no object, which is why install()
 * refuses a second instance.
 */
#include "HangupSignal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace morlix::server {

namespace {

// The handler's end and the notifier's end of the pair; -1 while none is installed.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void onHangup(int)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; the byte is not needed then.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

HangupSignal::HangupSignal() = default;

Result<std::unique_ptr<HangupSignal>> HangupSignal::install()
{
    using Installed = Result<std::unique_ptr<HangupSignal>>;
    if (writeEnd >= 0)
        return Installed::failure(QStringLiteral("SIGHUP is already taken"));
    int pair[2];
    // Non-blocking, so the handler never waits on a full buffer and the loop in drain() ends when
    // nothing is left.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return Installed::failure(QStringLiteral("Cannot make a socket pair for SIGHUP: %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Set before sigaction(), so the first signal finds a valid descriptor.
    writeEnd = pair[0];
    readEnd = pair[1];
    struct sigaction action
    {
    };
    action.sa_handler = onHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGHUP, &action, nullptr) != 0) {
        // Read before close(), which may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(writeEnd);
        ::close(readEnd);
        writeEnd = readEnd = -1;
        return Installed::failure(QStringLiteral("Cannot handle SIGHUP: %1").arg(reason));
    }
    std::unique_ptr<HangupSignal> signal(new HangupSignal());
    signal->m_notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(signal->m_notifier.get(), &QSocketNotifier::activated, signal.get(), &HangupSignal::drain);
    return signal;
}

HangupSignal::~HangupSignal()
{
    struct sigaction action
    {
    };
    // The handler is removed before its descriptor closes.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
    m_notifier.reset();
    ::close(writeEnd);
    ::close(readEnd);
    // Lets install() succeed again.
    writeEnd = readEnd = -1;
}

void HangupSignal::drain()
{
    // Several signals before the loop came round ask for one reload.
    char bytes[64];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    Q_EMIT received();
}

} // namespace morlix::server
