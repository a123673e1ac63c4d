/*
 * Drives the program option dialog and the server option dialog without a user. The tests build a
 * dialog over fake message boxes and file choosers, change widgets or send key events, then look
 * at the widgets, the recorded messages, the shared options and the ini file on disk. A temporary
 * folder stands in for the program folder, so whatever a dialog saves can be read back from there.
 * The shared options feed the option dialog when it is built and take its values back only after
 * OK has saved them to disk.
 */
#include "FakePlatform.h"
#include "GuiApplication.h"
#include "common/IniFile.h"
#include "settings/forms/HotKeyEdit.h"
#include "settings/forms/OptionUnit.h"
#include "settings/forms/ServerOptionUnit.h"
#include "startup/GlobalShare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

namespace {

// Delivers the event directly and synchronously, so its effect can be checked as soon as the call
// returns and the widget needs neither focus nor a visible window.
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
}

// A failed load gives an empty IniFile, whose reads return the caller's default. The callers
// therefore pass a default that differs from the value they expect, so a file that was not written
// still fails the test.
IniFile load(const QString& path)
{
    Result<IniFile> file = IniFile::load(path);
    return file ? file.value() : IniFile();
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test runs on after
// a failed open. The QFile destructor closes the file, which puts the bytes on disk before a
// dialog reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class OptionDialogsTest : public ::testing::Test
{
protected:
    // Creates the application object before a test body runs, because Qt allows no widget without
    // one.
    OptionDialogsTest() : share(dir.path()) { guiApplication(); }

    QString settingsPath() const { return dir.filePath(QStringLiteral("morlix-client.ini")); }
    QString configPath() const { return dir.filePath(QStringLiteral("config.ini")); }

    // Must stay declared before share, which is built from its path. Members are destroyed in
    // reverse order, so the folder is removed last.
    QTemporaryDir dir;
    FakePlatform fakes;
    GlobalShare share;
};

// The options are changed before the dialog is built, because its constructor copies them into the
// widgets. The options left alone show their defaults: sound on, F2 for buying and a sound file
// below the program folder.
TEST_F(OptionDialogsTest, OptionDialogShowsTheSharedState)
{
    share.options().tradeProgramPath = QStringLiteral("/opt/trade");
    share.options().confirmOrders = false;
    // Zero means that no hot key is assigned, and the edit shows it as empty text.
    share.options().hotKeys.sale = 0;
    TFormOption dialog(fakes.messages, fakes.fileDialogs, share.options(), settingsPath());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(dialog.EditExchange->text(), QStringLiteral("/opt/trade"));
    EXPECT_FALSE(dialog.cbEntrustConfirm->isChecked());
    EXPECT_TRUE(dialog.cbSound->isChecked());
    EXPECT_EQ(dialog.hkBuy->text(), QStringLiteral("F2"));
    EXPECT_EQ(dialog.hkSale->text(), QString());
    EXPECT_EQ(dialog.EditSoundFile->text(), dir.filePath(QStringLiteral("Sounds/msg.wav")));
}

TEST_F(OptionDialogsTest, HotKeysOtherThanF1ToF12AreRefused)
{
    TFormOption dialog(fakes.messages, fakes.fileDialogs, share.options(), settingsPath());
    // F2 alone would be accepted, but the Control modifier makes it invalid. The refusal also
    // clears the edit, so the F2 shown before is gone and the key is 0.
    pressKey(dialog.hkBuy, Qt::Key_F2, Qt::ControlModifier);
    ASSERT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.lastText(), QStringLiteral("无效的快捷键，请重新输入！"));
    EXPECT_EQ(fakes.messages.shown()[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialog.hkBuy->hotKey(), 0);
    EXPECT_EQ(dialog.hkBuy->text(), QString());

    pressKey(dialog.hkSale, Qt::Key_A);
    EXPECT_EQ(fakes.messages.shown().size(), 2);
    EXPECT_EQ(dialog.hkSale->hotKey(), 0);

    // F12 is the upper end of the accepted range. Backspace clears the edit without counting as a
    // wrong key, so the number of messages stays at two.
    pressKey(dialog.hkUnlist, Qt::Key_F12);
    pressKey(dialog.hkUserInfo, Qt::Key_Backspace);
    EXPECT_EQ(fakes.messages.shown().size(), 2);
    EXPECT_EQ(dialog.hkUnlist->text(), QStringLiteral("F12"));
    EXPECT_EQ(dialog.hkUserInfo->hotKey(), 0);
}

TEST_F(OptionDialogsTest, OkSavesAndAppliesAtOnce)
{
    TFormOption dialog(fakes.messages, fakes.fileDialogs, share.options(), settingsPath());
    // Only one answer is queued. The first button click takes it, and the second finds none left,
    // which the fake chooser treats as a cancel.
    fakes.fileDialogs.chooseNext(QStringLiteral("/opt/hq/run"));
    // The argument selects the edit: 1 asks for a quote program and fills EditHQExt, 2 asks for a
    // sound file and fills EditSoundFile.
    dialog.EditExchangeButtonClick(1);
    dialog.EditExchangeButtonClick(2);
    ASSERT_EQ(fakes.fileDialogs.asked().size(), 2);
    EXPECT_TRUE(fakes.fileDialogs.asked()[0].filter.startsWith(QStringLiteral("行情软件(*.exe)")));
    EXPECT_EQ(fakes.fileDialogs.asked()[1].filter, QStringLiteral("声音文件(*.wav)"));
    EXPECT_EQ(dialog.EditHQExt->text(), QStringLiteral("/opt/hq/run"));
    // A cancelled chooser must leave the old path in place instead of emptying the edit.
    EXPECT_EQ(dialog.EditSoundFile->text(), dir.filePath(QStringLiteral("Sounds/msg.wav")))
        << "a cancelled chooser";

    pressKey(dialog.hkBuy, Qt::Key_F12);
    pressKey(dialog.hkTodayDeal, Qt::Key_Delete);
    dialog.cbSound->setChecked(false);
    dialog.cbEntrustConfirm->setChecked(false);
    dialog.btnOK->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(share.options().quoteProgramPath, QStringLiteral("/opt/hq/run"));
    // Hot keys are kept as Windows virtual-key codes. F1 is 112, so F12 is 112 + 11 = 123.
    EXPECT_EQ(share.options().hotKeys.buy, 123);
    EXPECT_EQ(share.options().hotKeys.todayDeal, 0);
    EXPECT_FALSE(share.options().needSound);
    EXPECT_FALSE(share.options().confirmOrders);
    const IniFile saved = load(settingsPath());
    EXPECT_EQ(saved.readString(QStringLiteral("ShortCut"), QStringLiteral("Buy"), {}), QStringLiteral("F12"));
    // A cleared hot key is saved as an entry with empty text, not left out. The existence check
    // and the default "x" below tell the two apart.
    EXPECT_TRUE(saved.valueExists(QStringLiteral("ShortCut"), QStringLiteral("TodayDeal")));
    EXPECT_EQ(saved.readString(QStringLiteral("ShortCut"), QStringLiteral("TodayDeal"), QStringLiteral("x")),
              QString());
    EXPECT_EQ(saved.readString(QStringLiteral("User"), QStringLiteral("HQExt"), {}),
              QStringLiteral("/opt/hq/run"));
    // Both flags are read with the default true, so a missing entry would not pass for a saved
    // false.
    EXPECT_FALSE(saved.readBool(QStringLiteral("User"), QStringLiteral("EntrustConfirm"), true));
    EXPECT_FALSE(saved.readBool(QStringLiteral("Track"), QStringLiteral("NeedSound"), true));
}

// Covers the two ways in which a changed check box must not reach the shared options: leaving with
// Escape, and pressing OK when the file cannot be written.
TEST_F(OptionDialogsTest, CancelAndFailedSaveChangeNothing)
{
    {
        TFormOption dialog(fakes.messages, fakes.fileDialogs, share.options(), settingsPath());
        dialog.cbEntrustConfirm->setChecked(false);
        pressKey(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(share.options().confirmOrders);
    EXPECT_FALSE(QFile::exists(settingsPath()));

    // The parent folders of this path do not exist, so the save cannot create the file.
    TFormOption dialog(fakes.messages, fakes.fileDialogs, share.options(),
                       dir.filePath(QStringLiteral("no/such/dir/x.ini")));
    dialog.cbEntrustConfirm->setChecked(false);
    dialog.btnOK->click();
    // The dialog closes as accepted even though saving failed, so this result alone does not prove
    // that the options were stored. The user learns of it from the one error message, and
    // confirmOrders keeps its old value.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(share.options().confirmOrders);
}

TEST_F(OptionDialogsTest, ServerDialogShowsStoredPositionsAndSavesTheChoice)
{
    writeFile(configPath(), "[server]\r\ncount=3\r\nname1=s1\r\nname2=s2\r\nname3=s3\r\n"
                            "[HQ]\r\ncount=2\r\nname1=h1\r\nname2=h2\r\n[FlashHQ]\r\ncount=0\r\n");
    // The stored positions try one case each: 99 lies beyond the three servers and falls back to
    // 0, 1 is valid for the two HQ entries and is kept, and -3 meets an empty list.
    writeFile(settingsPath(), "[User]\r\nServerIndex=99\r\nHQIndex=1\r\nFlashHQIndex=-3\r\n");
    TFormServerOption dialog(fakes.messages, configPath(), settingsPath());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("服务器设置"));
    ASSERT_EQ(dialog.cbbServer->count(), 3);
    EXPECT_EQ(dialog.cbbServer->currentIndex(), 0);
    EXPECT_EQ(dialog.cbbHQ->currentIndex(), 1);
    EXPECT_EQ(dialog.cbbFlashHQ->count(), 0);

    // Position 2 is the third entry, since combo box positions count from 0.
    dialog.cbbServer->setCurrentIndex(2);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IniFile saved = load(settingsPath());
    EXPECT_EQ(saved.readInteger(QStringLiteral("User"), QStringLiteral("ServerIndex"), 0), 2);
    EXPECT_EQ(saved.readInteger(QStringLiteral("User"), QStringLiteral("HQIndex"), 0), 1);
    // An empty combo box has the current index -1, and that is what gets saved in place of the -3
    // read before.
    EXPECT_EQ(saved.readInteger(QStringLiteral("User"), QStringLiteral("FlashHQIndex"), 0), -1);
    EXPECT_TRUE(fakes.messages.shown().isEmpty());
}

// Without config.ini the constructor reports the full path in one message and still finishes,
// leaving a usable dialog with empty lists.
TEST_F(OptionDialogsTest, ServerDialogWithoutConfigOpensEmpty)
{
    TFormServerOption dialog(fakes.messages, configPath(), settingsPath());
    ASSERT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.lastText(), QStringLiteral("没有") + configPath() + QStringLiteral("文件。"));
    EXPECT_EQ(dialog.cbbServer->count(), 0);
    EXPECT_EQ(dialog.cbbHQ->count(), 0);
}

} // namespace morlix::test
