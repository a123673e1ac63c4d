// The entry of every test executable that shows windows: one QApplication for the whole run, made
// before any test, so no test can make a second application object.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
