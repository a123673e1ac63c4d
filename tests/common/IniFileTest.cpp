/*
 * Checks how INI files are read, changed and saved. Parsing and rewriting are tested in memory on
 * one awkward sample, comparing exact bytes, since lines that are not written to have to survive
 * unchanged. The later tests work on files in temporary folders and cover permissions, a failing
 * device, a size limit hit during a save, and a helper process killed while it saves. After an
 * interrupted save the file has to hold one complete content.
 */
#include "common/IniFile.h"
#include "BigIniFile.h"
#include "FailingDevice.h"
#include "common/GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of the helper.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Several tests compare or count against these exact bytes, so a changed line here also changes
// their expected values. It holds a doubled key, a section repeated in other case, a comment and a
// line without an equals sign, blanks around values, and GBK names.
const QByteArray kSample = "; leading comment\r\n"
                           "orphan=before any section\r\n"
                           "[Server]\r\n"
                           "Count = 2 \r\n"
                           "name1=\t"
                           "\xBA\xCC\xE1\xB0\xCD\xF8"
                           "  \r\n" // 禾岚网
                           "name1=second copy\r\n"
                           "; a comment=with equals\r\n"
                           "just some words\r\n"
                           "empty=\r\n"
                           "flag=7\r\n"
                           "neg=-3\r\n"
                           "hex=0x1F\r\n"
                           "word=abc\r\n"
                           "\r\n"
                           "[server]\r\n"
                           "late=ignored, only the first section counts\r\n"
                           "[\xBA\xCC\xE1\xB0]\r\n" // [禾岚]
                           "Key=gbk section\r\n";

TEST(IniFileTest, ReadsWithPrivateProfileSemantics)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected; // nullptr: absent, reads the default
    };
    const Case cases[] = {
        {"Server", "Count", "2"},
        {"SERVER", "count", "2"},
        {"server", "NAME1", "禾岚网"}, // trimmed, first of two equal keys
        {"Server", "empty", ""},       // present and empty is not the default
        {"Server", "late", nullptr},   // the second [server] section is never read
        {"Server", "; a comment", nullptr},
        {"Server", "just some words", nullptr},
        {"Server", "orphan", nullptr},
        {"Nowhere", "Count", nullptr},
        {"禾岚", "key", "gbk section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The default is a text that no key holds, which tells an absent key from one that is
        // present but empty.
        const QString value = ini.readString(u(c.section), u(c.key), QStringLiteral("<default>"));
        EXPECT_EQ(value, c.expected ? u(c.expected) : QStringLiteral("<default>"));
        EXPECT_EQ(ini.valueExists(u(c.section), u(c.key)), c.expected != nullptr);
    }
    // The raw value is still GBK, but the tab before it and the blanks after it are gone.
    EXPECT_EQ(ini.readBytes(u("Server"), u("name1"), {}), QByteArray("\xBA\xCC\xE1\xB0\xCD\xF8"));
    EXPECT_TRUE(ini.sectionExists(u("sErVeR")));
    EXPECT_FALSE(ini.sectionExists(u("Nowhere")));
}

TEST(IniFileTest, ReadsIntegersAndBooleans)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    struct Case
    {
        const char* key;
        int integer;  // with default 42
        bool boolean; // with default true
        bool booleanFalseDefault;
    };
    // Any number but 0 counts as true, -3 included, and 0x1F reads as 31. A word, an empty value
    // and a missing key give the caller's default, which is why the boolean is read with both
    // defaults.
    const Case cases[] = {
        {"Count", 2, true, true},    {"flag", 7, true, true},   {"neg", -3, true, true},
        {"hex", 31, true, true},     {"word", 42, true, false}, {"empty", 42, true, false},
        {"absent", 42, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger(u("Server"), u(c.key), 42), c.integer);
        EXPECT_EQ(ini.readBool(u("Server"), u(c.key), true), c.boolean);
        EXPECT_EQ(ini.readBool(u("Server"), u(c.key), false), c.booleanFalseDefault);
    }
    // A number too large for an int gives the default instead of wrapping. One plus sign is
    // accepted, "+-5" is not a number.
    const IniFile zero = IniFile::fromBytes("[A]\nz=0\nbig=99999999999\nplus=+5\nsigns=+-5\n");
    EXPECT_FALSE(zero.readBool(u("A"), u("z"), true));
    EXPECT_EQ(zero.readInteger(u("A"), u("big"), 1), 1);
    EXPECT_EQ(zero.readInteger(u("A"), u("plus"), 1), 5);
    EXPECT_EQ(zero.readInteger(u("A"), u("signs"), 1), 1);
}

TEST(IniFileTest, ListsKeysAndSectionValues)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    // Both copies of name1 are listed, in file order. Comments, lines without an equals sign and
    // the keys of the second [server] section are left out.
    EXPECT_EQ(ini.keys(u("server")), QStringList({u("Count"), u("name1"), u("name1"), u("empty"), u("flag"),
                                                  u("neg"), u("hex"), u("word")}));
    const IniFile urls =
        IniFile::fromBytes("[URL]\r\n;comment\r\n home = http://a/?x=1 \r\nnoequals\r\nhelp=\r\n");
    // Only the first equals sign splits a line, so the one inside the address stays; blanks around
    // key and value are dropped.
    EXPECT_EQ(urls.sectionValues(u("url")), QStringList({u("home=http://a/?x=1"), u("help=")}));
    EXPECT_TRUE(urls.sectionValues(u("none")).isEmpty());
}

TEST(IniFileTest, RewriteKeepsEverythingElse)
{
    IniFile ini = IniFile::fromBytes(kSample);
    ini.writeInteger(u("server"), u("COUNT"), 3);    // replaced in place, first copy
    ini.writeString(u("Server"), u("new"), u("值")); // after the last key line, before the blank line
    ini.writeBool(u("Fresh"), u("On"), true);        // new section at the end
    ini.deleteKey(u("Server"), u("word"));
    // Only a written line is formed anew: "Count = 2 " becomes "COUNT=3" with the caller's
    // spelling, while name1 keeps its tab and trailing blanks.
    const QByteArray expected = "; leading comment\r\n"
                                "orphan=before any section\r\n"
                                "[Server]\r\n"
                                "COUNT=3\r\n"
                                "name1=\t"
                                "\xBA\xCC\xE1\xB0\xCD\xF8"
                                "  \r\n"
                                "name1=second copy\r\n"
                                "; a comment=with equals\r\n"
                                "just some words\r\n"
                                "empty=\r\n"
                                "flag=7\r\n"
                                "neg=-3\r\n"
                                "hex=0x1F\r\n"
                                "new=\xD6\xB5\r\n"
                                "\r\n"
                                "[server]\r\n"
                                "late=ignored, only the first section counts\r\n"
                                "[\xBA\xCC\xE1\xB0]\r\n"
                                "Key=gbk section\r\n"
                                "[Fresh]\r\n"
                                "On=1\r\n";
    EXPECT_EQ(ini.toBytes(), expected);
    EXPECT_TRUE(IniFile::fromBytes(ini.toBytes()).readBool(u("fresh"), u("on"), false));
}

TEST(IniFileTest, KeepsLineEndingAndByteOrderMark)
{
    // An added line takes the ending that the file already uses. With no lines to go by, as in the
    // next case, it is a carriage return and line feed.
    IniFile lf = IniFile::fromBytes("[A]\nx=1\n");
    lf.writeBool(u("A"), u("y"), false);
    EXPECT_EQ(lf.toBytes(), QByteArray("[A]\nx=1\ny=0\n"));

    IniFile fresh;
    fresh.writeString(u("User"), u("UserId"), u("张三"));
    EXPECT_EQ(fresh.toBytes(), "[User]\r\nUserId=" + toGbk(u("张三")) + "\r\n");

    // The mark stands before "[A]", so it has to be skipped for the section to be found and still
    // be written back first. The last line has no ending and gets one when saved.
    IniFile bom = IniFile::fromBytes("\xEF\xBB\xBF[A]\r\nx=1");
    EXPECT_EQ(bom.readInteger(u("A"), u("x"), 0), 1);
    bom.writeInteger(u("A"), u("x"), 2);
    EXPECT_EQ(bom.toBytes(), QByteArray("\xEF\xBB\xBF[A]\r\nx=2\r\n"));

    // With no key line to follow, the new key goes right below the section header, ahead of the
    // comment.
    IniFile sectionOnly = IniFile::fromBytes("[A]\r\n; only a comment\r\n\r\n[B]\r\n");
    sectionOnly.writeInteger(u("a"), u("k"), 5);
    EXPECT_EQ(sectionOnly.toBytes(), QByteArray("[A]\r\nk=5\r\n; only a comment\r\n\r\n[B]\r\n"));
}

TEST(IniFileTest, WrittenLineBreaksCannotAddLines)
{
    IniFile ini;
    // Written as it is, this value would add a section header and a Pass line. Each carriage
    // return and each line feed becomes one blank, so every break leaves two.
    ini.writeString(u("User"), u("UserId"), u("evil\r\n[User]\r\nPass=x"));
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(reread.keys(u("User")), QStringList{u("UserId")});
    EXPECT_EQ(reread.readString(u("User"), u("UserId"), {}), u("evil  [User]  Pass=x"));
}

TEST(IniFileTest, GbkTrailBytesAreNotCaseFolded)
{
    // 0xB0 0x41 and 0xB0 0x61 are two different characters whose trail bytes are "A" and "a".
    const IniFile ini = IniFile::fromBytes("[S]\r\n\xB0\x41=upper\r\n");
    EXPECT_EQ(ini.readString(u("S"), fromGbk("\xB0\x41"), {}), u("upper"));
    // Folding single bytes would turn 0x61 into 0x41 and make this different character match the
    // key.
    EXPECT_FALSE(ini.valueExists(u("S"), fromGbk("\xB0\x61")));
}

TEST(IniFileTest, LoadAndSaveRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.ini"));

    // A missing file is not an error: it loads as an empty one, and existedOnLoad() tells the
    // difference.
    auto missing = IniFile::load(path);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->existedOnLoad());
    EXPECT_EQ(missing->readString(u("User"), u("UserId"), u("none")), u("none"));

    writeAll(path, "; mine\n[User]\nUserId=old\n");
    auto loaded = IniFile::load(path);
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded->existedOnLoad());
    IniFile ini = std::move(loaded).value();
    ini.writeString(u("user"), u("UserID"), u("new"));
    ASSERT_TRUE(ini.save().ok());
    EXPECT_EQ(readAll(path), QByteArray("; mine\n[User]\nUserID=new\n"));

    EXPECT_FALSE(IniFile::load(dir.path()).ok()); // a folder cannot be read as a file
}

TEST(IniFileTest, NewFileGetsRequestedPermissionsAndRewriteKeepsThem)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.ini"));
    IniFile ini(secret);
    ini.writeString(u("User"), u("Pass"), u("token"));
    ASSERT_TRUE(ini.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner).ok());
    // The word struct is needed because stat also names the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QString shared = dir.filePath(QStringLiteral("shared.ini"));
    writeAll(shared, "[A]\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    IniFile other = IniFile::load(shared).value();
    other.writeInteger(u("A"), u("x"), 1);
    // The same permissions are passed as for the new file, but this one exists already and has to
    // stay at 0640.
    ASSERT_TRUE(other.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner).ok());
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(IniFileTest, WriteToReportsAFailingDevice)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    // The device takes ten bytes and then fails. The one further down has room for exactly the
    // whole sample, so there the same write has to succeed.
    test::FailingDevice device(10);
    const Status status = ini.writeTo(device);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.error().isEmpty());
    EXPECT_EQ(device.written(), kSample.left(10));

    test::FailingDevice roomy(kSample.size());
    EXPECT_TRUE(ini.writeTo(roomy).ok());
    EXPECT_EQ(roomy.written(), kSample);
}

// Makes writes beyond `limit` bytes of any regular file fail with EFBIG while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default this signal ends the process when a write goes over the limit. It is ignored
        // before the limit is lowered, so the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit is lifted before the signal can end the process
        // again.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(IniFileTest, SaveThatFailsMidwayLeavesOldContentWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray old = "[App]\r\nCompany=old\r\n";
    writeAll(path, old);
    const IniFile big = test::bigIniFile(path, 'x');
    {
        // The limit holds for the whole process, so the block keeps it to this one save. The
        // content is about two megabytes against 64 KiB, so the save has to fail partway.
        const FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(big.save().ok());
    }
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("config.ini")}); // no temporary left
}

TEST(IniFileTest, WriterKilledWhileSavingLeavesAWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray old = "[App]\r\nCompany=old\r\n";
    writeAll(path, old);
    // The helper builds its two contents from the same letters, so a finished save matches one of
    // these byte for byte.
    const QByteArray first = test::bigIniFile(path, 'a').toBytes();
    const QByteArray second = test::bigIniFile(path, 'b').toBytes();

    // Round n waits for at least n "begin" lines, and line n means that n - 1 saves are done.
    // Round 1 can therefore hit the very first save, later rounds one that replaces the helper's
    // own content.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QString::fromUtf8(MORLIX_COMMON_TEST_HELPER), {u("save-loop"), path});
        ASSERT_TRUE(writer.waitForStarted());
        // Each "begin" line is printed just before a save starts; kill in the middle of a later one.
        int begins = 0;
        // The wait ends after ten seconds without output or when the helper exits; in the second
        // case the state check below fails the test.
        while (begins < round && writer.waitForReadyRead(10000)) {
            while (writer.canReadLine()) {
                begins += writer.readLine().startsWith("begin") ? 1 : 0;
            }
        }
        ASSERT_EQ(writer.state(), QProcess::Running);
        // On Unix this is SIGKILL, which the helper cannot catch, so none of its own cleanup runs.
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        const QByteArray now = readAll(path);
        // The file is carried over from round to round, so each of the three contents is valid:
        // the old one until a first save is complete, then whichever of the two was saved last.
        EXPECT_TRUE(now == old || now == first || now == second) << "torn file of " << now.size() << " bytes";
    }
}

} // namespace
} // namespace morlix
