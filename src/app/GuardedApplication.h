#pragma once

#include <QApplication>

namespace morlix {

// The application object of the client: an exception that escapes an event handler is dropped, with
// one line on stderr for the maintainer, and the program goes on.
class GuardedApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuardedApplication)

public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace morlix
