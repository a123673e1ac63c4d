/*
 * Exercises the desktop-facing helpers with a live Qt application object: message boxes, the URL
 * opener, the sound player and the search for another program's window. A message box blocks its
 * caller in a modal loop, so the test queues its reaction before calling show() and compares the
 * results after show() returns. Sounds and X11 windows change state through the event loop, so
 * those tests pump events until the state is reached or ten seconds have passed.
 */
#include "GuiApplication.h"
#include "common/forms/DesktopUrlOpener.h"
#include "common/forms/QtMessageBoxes.h"
#include "common/forms/QtSoundPlayer.h"
#include "common/forms/X11ExternalWindows.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs `act` on the message box as soon as it is shown (it runs its own modal loop).
void whenBoxShows(std::function<void(QMessageBox&)> act)
{
    // Queue this before show(): the zero timer then fires inside the box's own modal loop, while
    // show() is still blocking. Queued afterwards it would be too late to close the box. Whatever
    // `act` captures by reference must live until show() returns.
    QTimer::singleShot(0, &test::guiApplication(), [act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

void clickButton(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    // A missing caption is reported, but the box is still closed; otherwise its modal loop would
    // keep the test waiting forever.
    ADD_FAILURE() << "no button " << text.toStdString();
    box.reject();
}

TEST(QtMessageBoxesTest, ShowsPlainTextWithLineBreaks)
{
    test::guiApplication();
    QtMessageBoxes boxes;
    QString shownText;
    // The starting values differ from the expected PlainText and Critical, so the checks below
    // fail if the queued reaction never ran.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    whenBoxShows([&](QMessageBox& box) {
        shownText = box.text();
        format = box.textFormat();
        icon = box.icon();
        caption = box.windowTitle();
        clickButton(box, u("确定"));
    });
    const MessageAnswer answer =
        boxes.show(u("<b>第一行</b>\r\n第二行"), u("提示信息"), MessageIcon::Error, MessageButtons::Ok);
    EXPECT_EQ(answer, MessageAnswer::Ok);
    // The tag survives as literal characters because the format is plain text, and "\r\n" has
    // become a single "\n".
    EXPECT_EQ(shownText, u("<b>第一行</b>\n第二行"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, u("提示信息"));
}

TEST(QtMessageBoxesTest, AnswersWithTheButtonPressed)
{
    test::guiApplication();
    QtMessageBoxes boxes;
    struct Case
    {
        MessageButtons buttons;
        const char* press; // nullptr: Escape
        MessageAnswer expected;
    };
    // Escape has no button of its own, so its answer follows the button set: Cancel for OkCancel,
    // No for YesNo, and Ok where Ok is the only choice.
    const Case cases[] = {
        {MessageButtons::OkCancel, "确定", MessageAnswer::Ok},
        {MessageButtons::OkCancel, "取消", MessageAnswer::Cancel},
        {MessageButtons::OkCancel, nullptr, MessageAnswer::Cancel},
        {MessageButtons::YesNo, "是(&Y)", MessageAnswer::Yes},
        {MessageButtons::YesNo, "否(&N)", MessageAnswer::No},
        {MessageButtons::YesNo, nullptr, MessageAnswer::No},
        {MessageButtons::Ok, nullptr, MessageAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press ? c.press : "Escape");
        whenBoxShows([&c](QMessageBox& box) {
            if (c.press) {
                clickButton(box, u(c.press));
            } else {
                box.reject();
            }
        });
        EXPECT_EQ(boxes.show(u("问题？"), u("提示信息"), MessageIcon::Question, c.buttons), c.expected);
    }
}

TEST(DesktopUrlOpenerTest, OpensOnlyWebAddresses)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"http://www.example.com/phb.php?group=8", true},
        {"HTTPS://example.com", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
        {"mailto:a@example.com", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(DesktopUrlOpener::isAllowed(QUrl(u(c.address))), c.allowed);
    }
    test::guiApplication();
    DesktopUrlOpener opener;
    EXPECT_FALSE(opener.openUrl(u("file:///etc/passwd")));
}

TEST(QtSoundPlayerTest, MissingFileIsSilentAndReleased)
{
    test::guiApplication();
    QtSoundPlayer player;
    player.play(QString());
    // An empty path leaves nothing active straight away, before any event has been processed.
    EXPECT_EQ(player.activeCount(), 0);
    player.play(u("/nonexistent/msg.wav"));
    QElapsedTimer waited;
    waited.start();
    while (player.activeCount() > 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Outside a running event loop processEvents() does not deliver deferred deletes, so they
        // are sent by hand; an object released with deleteLater() would otherwise stay alive
        // through the whole wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(player.activeCount(), 0);
}

TEST(X11ExternalWindowsTest, FindsAndClosesAWindowOnX11)
{
    test::guiApplication();
    X11ExternalWindows windows;
    // On other platforms both calls report failure in their results, which is checked before the
    // rest is skipped.
    if (QGuiApplication::platformName() != u("xcb")) {
        EXPECT_FALSE(windows.postClose(u("TMorlixeFlashHQ"), u("MorlixeFlashHQ")));
        EXPECT_FALSE(windows.findWindow(u("TMorlixeFlashHQ"), u("MorlixeFlashHQ")).has_value());
        GTEST_SKIP() << "needs an X11 display (run with QT_QPA_PLATFORM=xcb under Xvfb)";
    }
    // Our own window stands in for the other program's; the class is our application's WM_CLASS.
    QWidget window;
    window.setWindowTitle(u("MorlixeFlashHQ 测试"));
    window.show();
    QElapsedTimer waited;
    waited.start();
    std::optional<quintptr> found;
    // X11 shows a window asynchronously, so the search is repeated while events are processed.
    while (!found && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        found = windows.findWindow(u("morlix-test"), u("MorlixeFlashHQ 测试"));
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, window.winId());
    // The class matches here and the caption does not, which shows that both have to fit.
    EXPECT_FALSE(windows.findWindow(u("morlix-test"), u("another caption")).has_value());

    ASSERT_TRUE(windows.postClose(u("morlix-test"), u("MorlixeFlashHQ 测试")));
    waited.restart();
    // A successful postClose() means only that the request was sent; our window closes once it has
    // processed that request as an event.
    while (window.isVisible() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace morlix
