/*
 * Checks the path of a served stock list and a served config from bytes to disk: the list is
 * parsed into GBK entries, kept in a cache file and set into the search directory, while the
 * config is taken over under its marker line. Both are stored with CRLF line ends. Refused content
 * must leave the files and the directory as they were, so the tests put old content in place first
 * and compare it afterwards. The file tests share a fixture with one temporary folder and one
 * directory object, which gtest makes anew for each test.
 */
#include "protocol/CodeList.h"
#include "marketdata/CodeListFiles.h"
#include "marketdata/StockSearchUnit.h"

#include "common/GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Expected entries are written as UTF-16 literals and turned into GBK, the encoding the parser
// gives its entries in although its input is UTF-8.
QList<QByteArray> gbkList(std::initializer_list<const char16_t*> texts)
{
    QList<QByteArray> list;
    for (const char16_t* text : texts)
        list.append(toGbk(QStringView(text)));
    return list;
}

struct ParseCase
{
    const char* name;
    QByteArray utf8;
    QList<QByteArray> entries; // empty: the list is refused
};

class ParseCodeListCases : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseCodeListCases, EntriesInListOrder)
{
    const ParseCase& c = GetParam();
    const Result<QList<QByteArray>> entries = ParseCodeList(c.utf8);
    // A refusal has to carry an error text as well, so that the caller has something to report.
    if (c.entries.isEmpty()) {
        EXPECT_FALSE(entries.ok());
        EXPECT_FALSE(entries.error().isEmpty());
    } else {
        // The assertion ends the test here on failure, as a result that holds an error has no list
        // to dereference below.
        ASSERT_TRUE(entries.ok()) << entries.error().toStdString();
        EXPECT_EQ(*entries, c.entries);
    }
}

const QByteArray served =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<stocks><![CDATA[\r\n[\r\n"
                   "{text:'600000   浦发银行PFYH',value:'600000'},\r\n"
                   "{text:'000001   平安银行PAYH',value:'000001'},\r\n"
                   "]\r\n]]></stocks>\r\n")
        .toUtf8();

// A value runs from the marker text:' to the first quote followed by a comma, so A'x keeps its
// inner quote and an unclosed 'B' is dropped. In text:'A text:'B', the first value is A text:'B;
// the search resumes at the start of that value, finds the second marker and yields B too. Line
// breaks inside a value all become CRLF. Input that yields no entry at all is refused, whether it
// is an error page, a bare marker or empty.
INSTANTIATE_TEST_SUITE_P(
    Lists, ParseCodeListCases,
    ::testing::Values(ParseCase{"served", served,
                                gbkList({u"600000   浦发银行PFYH", u"000001   平安银行PAYH"})},
                      ParseCase{"emptyValueSkipped", "text:'',text:'A',", {"A"}},
                      // The next marker is looked for from the start of the value just taken.
                      ParseCase{"markerInsideValue", "text:'A text:'B',", {"A text:'B", "B"}},
                      ParseCase{"unclosedValue", "text:'A', text:'B'", {"A"}},
                      ParseCase{"lineBreaksInValue", "text:'A\nB\r\nC\rD',", {"A\r\nB\r\nC\r\nD"}},
                      ParseCase{"quoteWithoutComma", "text:'A'x',", {"A'x"}},
                      ParseCase{"errorPage", "<html><body>404 Not Found</body></html>", {}},
                      ParseCase{"markerOnly", "text:'", {}},
                      ParseCase{"onlyEmptyValues", "text:'',text:'',", {}}, ParseCase{"empty", "", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CrLfLines, EveryLineEndsInCrLf)
{
    // CRLF, a lone CR and a lone LF each end one line, and a last line without an end gets one. In
    // a\n\rb the LF comes before the CR, so they count as two ends and leave an empty line between
    // a and b.
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"a", "a\r\n"},
                                                         {"a\n", "a\r\n"},
                                                         {"a\r\nb", "a\r\nb\r\n"},
                                                         {"a\rb\n", "a\r\nb\r\n"},
                                                         {"a\n\n", "a\r\n\r\n"},
                                                         {"\n", "\r\n"},
                                                         {"a\n\rb", "a\r\n\r\nb\r\n"}};
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(withCrLfLines(text), QByteArray(lines)) << text;
}

TEST(RefreshedConfig, OnlyUnderTheExactMarkerLine)
{
    EXPECT_EQ(refreshedConfigText(";Morlix client config\n[App]\ntitle=x\n").value(),
              ";Morlix client config\r\n[App]\r\ntitle=x\r\n");
    EXPECT_EQ(refreshedConfigText(";Morlix client config").value(), ";Morlix client config\r\n");
    // A trailing space, a lower-case letter, a leading space or a line before the marker is enough
    // for a refusal, and so is an empty text.
    for (const char* refused :
         {";Morlix client config \n[App]", ";morlix client config\n", "[App]\n;Morlix client config",
          " ;Morlix client config\n", "\n;Morlix client config", ""})
        EXPECT_FALSE(refreshedConfigText(refused).ok()) << refused;
}

class CodeListFiles : public ::testing::Test
{
protected:
    QString path(const char* name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
    static QByteArray read(const QString& file)
    {
        // The placeholder tells a file that could not be opened from an empty one, so a comparison
        // shows which of the two happened.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // ASSERT needs a void function and leaves just this helper on failure; the calling test
        // goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    TStockSearch m_directory{20};
};

TEST_F(CodeListFiles, GoodListReplacesCacheAndDirectory)
{
    write(path("Code.xml"), "text:'OLD',");
    m_directory.setItems({"OLD"});
    // The list comes in with LF ends, so reading the cache back equal to the CRLF text shows that
    // installing converted it.
    QByteArray lfList = served;
    lfList.replace("\r\n", "\n");
    ASSERT_TRUE(installCodeList(lfList, path("Code.xml"), m_directory).ok());
    EXPECT_EQ(m_directory.Items(), gbkList({u"600000   浦发银行PFYH", u"000001   平安银行PAYH"}));
    EXPECT_EQ(read(path("Code.xml")), served);

    // A second directory filled from the cache must match the one filled from the download, which
    // shows that the stored file can be parsed again without loss.
    TStockSearch next(20);
    ASSERT_TRUE(loadCodeListCache(path("Code.xml"), next).ok());
    EXPECT_EQ(next.Items(), m_directory.Items());
}

TEST_F(CodeListFiles, ListWithoutEntriesKeepsCacheAndDirectory)
{
    write(path("Code.xml"), "text:'OLD',");
    m_directory.setItems({"OLD"});
    EXPECT_FALSE(installCodeList("<html>busy</html>", path("Code.xml"), m_directory).ok());
    EXPECT_EQ(m_directory.Items(), QList<QByteArray>{"OLD"});
    EXPECT_EQ(read(path("Code.xml")), "text:'OLD',");
}

TEST_F(CodeListFiles, MissingOrEmptyCacheLeavesDirectoryAlone)
{
    m_directory.setItems({"KEPT"});
    EXPECT_FALSE(loadCodeListCache(path("Code.xml"), m_directory).ok());
    // An empty file is refused like a missing one; accepting it would replace the directory's
    // entries with nothing.
    write(path("Code.xml"), "");
    EXPECT_FALSE(loadCodeListCache(path("Code.xml"), m_directory).ok());
    EXPECT_EQ(m_directory.Items(), QList<QByteArray>{"KEPT"});
}

TEST_F(CodeListFiles, ConfigReplacedOnlyWithMarker)
{
    write(path("config.ini"), "old");
    EXPECT_FALSE(installConfig("<html>", path("config.ini")).ok());
    EXPECT_EQ(read(path("config.ini")), "old");
    ASSERT_TRUE(installConfig(";Morlix client config\n[HQ]\ncount=1", path("config.ini")).ok());
    EXPECT_EQ(read(path("config.ini")), ";Morlix client config\r\n[HQ]\r\ncount=1\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.ini")});
}

// The authorities file is the user's setting: the served copy neither drops nor replaces it.
TEST_F(CodeListFiles, InstalledConfigKeepsTheLocalCaFileOnly)
{
    struct Case
    {
        const char* name;
        QByteArray local;
        QByteArray served;
        QByteArray installed;
    };
    // A local CaFile ends up at the end of the served [App] section, or under a new [App] at the
    // end of the text when the served one has no such section. Section and key are matched without
    // regard to case: cafile under [app] is written back as CaFile under [App]. Without a local
    // value the served CaFile line is removed, and with one it is replaced.
    const Case cases[] = {
        {"kept", "[App]\r\nCaFile=ca/contest.pem\r\n",
         ";Morlix client config\n[App]\nCompany=X\n[HQ]\ncount=1",
         ";Morlix client config\r\n[App]\r\nCompany=X\r\nCaFile=ca/contest.pem\r\n[HQ]\r\ncount=1\r\n"},
        {"added with its section", "[app]\r\ncafile=/etc/ca.pem\r\n", ";Morlix client config\n[HQ]\ncount=1",
         ";Morlix client config\r\n[HQ]\r\ncount=1\r\n[App]\r\nCaFile=/etc/ca.pem\r\n"},
        {"served one dropped", "[App]\r\nCompany=Y\r\n",
         ";Morlix client config\n[App]\nCaFile=/tmp/evil.pem\nCompany=X",
         ";Morlix client config\r\n[App]\r\nCompany=X\r\n"},
        {"served one replaced", "[App]\r\nCaFile=mine.pem\r\n",
         ";Morlix client config\n[App]\nCaFile=theirs.pem",
         ";Morlix client config\r\n[App]\r\nCaFile=mine.pem\r\n"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the file, so no case sees the config installed by the one before.
        write(path("config.ini"), c.local);
        ASSERT_TRUE(installConfig(c.served, path("config.ini")).ok()) << c.name;
        EXPECT_EQ(read(path("config.ini")), c.installed) << c.name;
    }
}

TEST_F(CodeListFiles, UnwritableFolderIsReported)
{
    // The parent folder does not exist, so the file cannot be created; this makes the save fail
    // without changing permissions.
    const Status saved = saveFileAtomically(path("missing/config.ini"), "x");
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("config.ini")));
}

} // namespace
} // namespace morlix::test
