/*
 * Checks the user's settings on their way between an INI file and plain value structs, together
 * with the text form of shortcuts. Login fields, program options and server positions each have
 * their own write function that changes an IniFile in memory; only saveUserSettingsFile puts it on
 * disk. Passwords pass through a token made with a key table, so writing and reading need the same
 * keys. Most round trips go through the file's bytes, so they test the stored form and not just
 * the object in memory.
 */
#include "settings/UserSettings.h"

#include "protocol/TokenCipher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

namespace {

// Fixed keys shared by the tests, so that a token written by one call can be read by a later one.
TokenKeyTable testKeys()
{
    return TokenKeyTable::fromKeys(
        {"k0a1b", "k1c2d", "k2e3f", "k3g4h", "k4i5j", "k5k6l", "k6m7n", "k7o8p", "k8q9r", "k9s0t"});
}

// Turns the settings into bytes and parses them again before reading, so a value that does not
// survive the stored form shows up as a difference.
UserSettingsValues readBack(const IniFile& file)
{
    return readUserSettings(IniFile::fromBytes(file.toBytes()), testKeys(), QStringLiteral("/opt/morlix"));
}

} // namespace

TEST(ShortCutText, KnownTextsAndTheirValues)
{
    struct Case
    {
        const char* text;
        ShortCut value;
    };
    // F1 to F12 are 111 + n, a letter is its character code, and modifiers are added as bits:
    // "Ctrl+F2" is 0x4000 | 113. Text that is not understood, such as "F01" or a modifier with no
    // key, gives 0, the same value as an empty text.
    const Case cases[] = {
        {"F1", 112},
        {"F12", 123},
        {"f5", 116},
        {"", 0},
        {"Ctrl+F2", 0x4000 | 113},
        {"Shift+Alt+F3", 0x2000 | 0x8000 | 114},
        {"A", 65},
        {"F13", 0},
        {"F0", 0},
        {"Ctrl+", 0},
        {"Enter", 0},
        {"F01", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortCutFromText(QString::fromUtf8(c.text)), c.value) << c.text;
    for (int n = 1; n <= 12; ++n) {
        const QString text = QStringLiteral("F%1").arg(n);
        EXPECT_EQ(shortCutToText(shortCutFromText(text)), text);
    }
    EXPECT_EQ(shortCutToText(0), QString());
    EXPECT_EQ(shortCutToText(0x4000 | 113), QStringLiteral("Ctrl+F2"));
}

TEST(ShortCutText, OnlyPlainF1ToF12AreAcceptedAsHotKeys)
{
    // 0 means that no key is set, which the user may choose.
    EXPECT_TRUE(isAcceptedHotKey(0));
    EXPECT_TRUE(isAcceptedHotKey(shortcut::F1));
    EXPECT_TRUE(isAcceptedHotKey(shortcut::F12));
    EXPECT_FALSE(isAcceptedHotKey(shortcut::F12 + 1));
    EXPECT_FALSE(isAcceptedHotKey('A'));
    // This shortcut can be read from a file, but it is refused as a hot key because of its
    // modifier.
    EXPECT_FALSE(isAcceptedHotKey(shortcut::Ctrl | shortcut::fKey(2)));
}

TEST(UserSettings, EmptyFileGivesTheDefaults)
{
    const UserSettingsValues v = readUserSettings(IniFile(), testKeys(), QStringLiteral("/opt/morlix"));
    EXPECT_TRUE(v.login.userName.isEmpty());
    EXPECT_FALSE(v.login.keepPassword);
    EXPECT_EQ(v.login.serverIndex, 0);
    EXPECT_EQ(v.login.flashHQIndex, 0);
    EXPECT_TRUE(v.options.confirmOrders);
    EXPECT_TRUE(v.options.needSound);
    EXPECT_EQ(v.options.soundFile, QStringLiteral("/opt/morlix/Sounds/msg.wav"));
    EXPECT_EQ(v.options.hotKeys, HotKeys{});
    EXPECT_EQ(v.options.hotKeys.buy, shortcut::fKey(2));
    EXPECT_EQ(v.options.hotKeys.unlist, shortcut::fKey(8));
    EXPECT_EQ(v.timing.heartbeatIntervalMs, 60000);
    EXPECT_EQ(v.timing.noHeartbeatTimeoutMs, 180000);
}

TEST(UserSettings, StoredValuesAreReadIncludingEmptyShortcutsAndTiming)
{
    // "[user]" is in lower case here while other tests use "User", so section names are matched
    // without regard to case. "UserInfo" is absent on purpose, to set a missing shortcut against
    // the empty "Buy".
    const IniFile file = IniFile::fromBytes("[user]\r\nUserID=alice\r\nServerIndex=2\r\nFlashHQIndex=7\r\n"
                                            "Exchange=/usr/bin/trade\r\nEntrustConfirm=0\r\n"
                                            "[ShortCut]\r\nBuy=\r\nSale=F12\r\nUnlist=Ctrl+F8\r\n"
                                            "[Track]\r\nNeedSound=0\r\nSoundFile=/tmp/a.wav\r\n"
                                            "heartbeatinterval=10\r\nnoheartbeattimes=5\r\n"
                                            "[OtherUsers]\r\nalice=\r\nbob=\r\n");
    const UserSettingsValues v = readUserSettings(file, testKeys(), QStringLiteral("/opt/morlix"));
    EXPECT_EQ(v.login.userName, QStringLiteral("alice"));
    // The known names are the keys of "[OtherUsers]"; their values are empty and carry nothing.
    EXPECT_EQ(v.login.knownUserNames, (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_EQ(v.login.serverIndex, 2);
    EXPECT_EQ(v.login.flashHQIndex, 7);
    EXPECT_EQ(v.options.tradeProgramPath, QStringLiteral("/usr/bin/trade"));
    EXPECT_FALSE(v.options.confirmOrders);
    EXPECT_EQ(v.options.hotKeys.buy, 0) << "a cleared shortcut does not fall back to its default";
    EXPECT_EQ(v.options.hotKeys.sale, shortcut::F12);
    EXPECT_EQ(v.options.hotKeys.unlist, shortcut::Ctrl | shortcut::fKey(8));
    EXPECT_EQ(v.options.hotKeys.userInfo, shortcut::fKey(4));
    EXPECT_FALSE(v.options.needSound);
    EXPECT_EQ(v.options.soundFile, QStringLiteral("/tmp/a.wav"));
    EXPECT_EQ(v.timing.heartbeatIntervalMs, 10000);
    // The file gives the interval in seconds and the timeout as a number of intervals: 10 s * 5 =
    // 50 s, or 50000 ms.
    EXPECT_EQ(v.timing.noHeartbeatTimeoutMs, 50000);
}

TEST(UserSettings, TrackTimingIsClampedToItsLimits)
{
    struct Case
    {
        const char* interval;
        const char* times;
        int intervalMs;
        int timeoutMs;
    };
    // The interval is limited to 1 to 3600 seconds and the times to 1 to 100, each before they are
    // multiplied: "60" with the largest int gives 60000 * 100 = 6000000. The largest product,
    // 360000000, fits an int, whereas the raw values would overflow it.
    const Case cases[] = {
        {"2147483647", "3", 3600000, 10800000},     {"60", "2147483647", 60000, 6000000},
        {"3000000", "3000000", 3600000, 360000000}, {"0", "0", 1000, 1000},
        {"-5", "-2147483648", 1000, 1000},          {"3600", "100", 3600000, 360000000},
    };
    for (const Case& c : cases) {
        const IniFile file = IniFile::fromBytes(QByteArray("[Track]\r\nheartbeatinterval=") + c.interval +
                                                "\r\nnoheartbeattimes=" + c.times + "\r\n");
        const TrackTiming timing = readUserSettings(file, testKeys(), {}).timing;
        EXPECT_EQ(timing.heartbeatIntervalMs, c.intervalMs) << c.interval << " " << c.times;
        EXPECT_EQ(timing.noHeartbeatTimeoutMs, c.timeoutMs) << c.interval << " " << c.times;
    }
}

TEST(UserSettings, RememberedPasswordComesBackTrimmed)
{
    IniFile file;
    ASSERT_TRUE(
        writeLoginFields(file, testKeys(), 1, QStringLiteral("张三"), true, QStringLiteral("  密码 pw "))
            .ok());
    EXPECT_NE(file.readString(QStringLiteral("User"), QStringLiteral("Pass"), {}),
              QStringLiteral("  密码 pw "))
        << "the password is stored as a token, never as it was typed";
    const UserSettingsValues v = readBack(file);
    EXPECT_TRUE(v.login.keepPassword);
    // Blanks are cut at both ends only; the one inside the password stays.
    EXPECT_EQ(v.login.password, QStringLiteral("密码 pw"));
    EXPECT_EQ(v.login.userName, QStringLiteral("张三"));
    EXPECT_EQ(v.login.serverIndex, 1);
    // Writing the login also enters the name in the list of known users.
    EXPECT_EQ(v.login.knownUserNames, QStringList{QStringLiteral("张三")});
}

TEST(UserSettings, PasswordNotKeptLeavesNoToken)
{
    IniFile file;
    // The first write stores a token so that the second has something to delete; merely not
    // writing one would leave the old password in the file.
    ASSERT_TRUE(
        writeLoginFields(file, testKeys(), 0, QStringLiteral("bob"), true, QStringLiteral("secret")).ok());
    ASSERT_TRUE(file.valueExists(QStringLiteral("User"), QStringLiteral("Pass")));
    ASSERT_TRUE(
        writeLoginFields(file, testKeys(), 0, QStringLiteral("bob"), false, QStringLiteral("secret")).ok());
    EXPECT_FALSE(file.valueExists(QStringLiteral("User"), QStringLiteral("Pass")));
    const UserSettingsValues v = readBack(file);
    EXPECT_FALSE(v.login.keepPassword);
    EXPECT_TRUE(v.login.password.isEmpty());
}

TEST(UserSettings, UnreadableTokenLeavesThePasswordEmpty)
{
    for (const char* token : {"X0123456789ABCDEF", "5ZZZZ", "   "}) {
        IniFile file;
        // With the flag set, the empty password must come from the bad token and not from a
        // password that was never kept.
        file.writeBool(QStringLiteral("User"), QStringLiteral("KeepPassword"), true);
        file.writeBytes(QStringLiteral("User"), QStringLiteral("Pass"), token);
        EXPECT_TRUE(readBack(file).login.password.isEmpty()) << token;
    }
}

TEST(UserSettings, MissingKeysGiveAnErrorAndKeepNoToken)
{
    IniFile file;
    // The default table holds no keys, so no token can be made. The call reports an error and does
    // not store the password in another form, but the user name is written all the same.
    const Status s =
        writeLoginFields(file, TokenKeyTable(), 0, QStringLiteral("bob"), true, QStringLiteral("pw"));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(file.valueExists(QStringLiteral("User"), QStringLiteral("Pass")));
    EXPECT_EQ(file.readString(QStringLiteral("User"), QStringLiteral("UserId"), {}), QStringLiteral("bob"));
}

TEST(UserSettings, ProgramOptionsRoundTrip)
{
    ProgramOptions o;
    o.tradeProgramPath = QStringLiteral("/home/u/交易");
    o.quoteProgramPath = QStringLiteral("/home/u/hq");
    o.confirmOrders = false;
    // The values are given by position: the first is Buy and the second Sale, whose 0 stands for a
    // cleared shortcut.
    o.hotKeys = {shortcut::F12, 0, shortcut::F1, shortcut::fKey(5), shortcut::fKey(9), shortcut::fKey(10)};
    o.needSound = false;
    o.soundFile = QStringLiteral("/home/u/ding.wav");
    IniFile file;
    writeProgramOptions(file, o);
    EXPECT_EQ(file.readString(QStringLiteral("ShortCut"), QStringLiteral("Buy"), {}), QStringLiteral("F12"));
    // A cleared shortcut is written as an empty value and not left out, because a missing key
    // would come back as the default. The fallback "x" below tells the two apart.
    EXPECT_TRUE(file.valueExists(QStringLiteral("ShortCut"), QStringLiteral("Sale")));
    EXPECT_EQ(file.readString(QStringLiteral("ShortCut"), QStringLiteral("Sale"), QStringLiteral("x")),
              QString());
    EXPECT_EQ(readBack(file).options, o);
}

TEST(UserSettings, ServerPositionsRoundTrip)
{
    IniFile file;
    EXPECT_EQ(readServerPositions(file).server, 0);
    // The order is server, hq, flashHQ. The -1 must come back as it is, without being clamped or
    // replaced by the default 0.
    writeServerPositions(file, {2, -1, 1});
    const ServerPositions p = readServerPositions(IniFile::fromBytes(file.toBytes()));
    EXPECT_EQ(p.server, 2);
    EXPECT_EQ(p.hq, -1);
    EXPECT_EQ(p.flashHQ, 1);
}

TEST(UserSettings, NewFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("morlix-client.ini"));
    Result<IniFile> file = loadUserSettingsFile(path);
    // A file that does not exist yet is no error: loading gives empty settings that can be filled
    // and saved.
    ASSERT_TRUE(file.ok());
    IniFile settings = std::move(file).value();
    ASSERT_TRUE(
        writeLoginFields(settings, testKeys(), 0, QStringLiteral("bob"), true, QStringLiteral("pw")).ok());
    // No path is passed: the settings carry the one they were loaded from.
    ASSERT_TRUE(saveUserSettingsFile(settings).ok());
    // Qt reports the rights of the current user in addition to those of the owner, so the user
    // bits are masked out. What remains must be the owner's read and write alone, with nothing for
    // group or others.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Result<IniFile> again = loadUserSettingsFile(path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(readUserSettings(again.value(), testKeys(), {}).login.password, QStringLiteral("pw"));
}

TEST(UserSettings, ExistingFileReadableByOthersIsTightenedOnWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("morlix-client.ini"));
    {
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("[User]\r\nUserId=bob\r\n");
    }
    // Sets the rights explicitly, since those of a new file depend on the umask of the system that
    // runs the test.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile settings = loadUserSettingsFile(path).value();
    ASSERT_TRUE(
        writeLoginFields(settings, testKeys(), 0, QStringLiteral("bob"), true, QStringLiteral("pw")).ok());
    // Limiting new files only would not be enough: this file was readable by others before and now
    // holds a password token.
    ASSERT_TRUE(saveUserSettingsFile(settings).ok());
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace morlix::test
