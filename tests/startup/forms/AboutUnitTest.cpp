/*
 * Checks the size and texts of the about window, then closes it once with Escape and once with a
 * mouse click. The window is shown again in between, because the first way has already hidden it.
 */
#include "startup/forms/AboutUnit.h"
#include "GuiApplication.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

TEST(AboutUnit, ShowsTitleAndVersionAndClosesOnEscapeOrClick)
{
    guiApplication();
    QTemporaryDir dir;
    TFormAbout about(dir.path(), QStringLiteral("禾岚网模拟炒股软件"));
    EXPECT_EQ(about.size(), QSize(575, 403));
    EXPECT_EQ(about.lbAppName->text(), QStringLiteral("禾岚网模拟炒股软件"));
    // QRect::right() is the last column inside the label, so adding 1 gives its outer edge: 575 -
    // 30 = 545.
    EXPECT_EQ(about.lbAppName->geometry().right() + 1, 575 - 30);
    EXPECT_EQ(about.lbVersion->text(), QStringLiteral("版本：V3.12 build130127"));

    about.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&about, &escape);
    EXPECT_FALSE(about.isVisible());

    about.show();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The click goes to the background picture, not to the window, and must still close it.
    QCoreApplication::sendEvent(about.ImageBackGround, &click);
    EXPECT_FALSE(about.isVisible());
}

} // namespace morlix::test
