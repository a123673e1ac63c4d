#pragma once

#include "common/Result.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace morlix::server {

// SIGHUP, delivered into the event loop: the signal handler only writes a byte to a socket pair, whose
// other end a notifier reads on the main thread, so that what the signal asks for runs as ordinary code
// there. One per process.
class HangupSignal final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HangupSignal)

public:
    [[nodiscard]] static Result<std::unique_ptr<HangupSignal>> install();
    ~HangupSignal() override;

Q_SIGNALS:
    void received();

private:
    HangupSignal();
    void drain();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace morlix::server
