#pragma once

#include <QApplication>

namespace morlix::test {

// The one QApplication of a test executable that shows widgets, made on first use. It is never
// destroyed, so it outlives every widget a test leaves behind.
inline QApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "morlix-test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

} // namespace morlix::test
