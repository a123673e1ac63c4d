#pragma once

#include <QApplication>

namespace morlix::test {

// The QApplication that the widgets test entry (TestMainWidgets.cpp) made for the whole run.
inline QApplication& guiApplication()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        qFatal("A widget test runs without the widgets test entry: link morlix_test_main_widgets");
    return *application;
}

} // namespace morlix::test
