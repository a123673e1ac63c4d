#include "app/GuardedApplication.h"

#include <cstdio>
#include <exception>

namespace morlix {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Dropped an error of an event handler (%s, event %d): %s\n",
                     receiver != nullptr ? receiver->metaObject()->className() : "?",
                     static_cast<int>(event->type()), error.what());
    } catch (...) {
        std::fprintf(stderr, "Dropped an unknown error of an event handler (%s, event %d)\n",
                     receiver != nullptr ? receiver->metaObject()->className() : "?",
                     static_cast<int>(event->type()));
    }
    return false;
}

} // namespace morlix
