/*
 * Checks the files and addresses a client depends on: config.ini, the code list, the notice file,
 * and the quote and chart replies. Most tests take an address from the downloaded ini, cut it down
 * to a path of the test server with localPath() and request that path, so the ini and the routes
 * are proved to fit together. Layout checks work on the GBK bytes, because field positions are
 * counted in bytes and not in characters.
 */
#include "ServerFixture.h"

#include "common/GbkCodec.h"
#include "common/IniFile.h"

#include <QRegularExpression>
#include <QUrl>

namespace morlix::test {
namespace {

class DownloadContractTest : public SharedServerTest
{
protected:
    // Each call downloads the file again, which lets the token test compare two separate replies.
    IniFile config()
    {
        const HttpReply reply = client().get(QStringLiteral("config.ini"));
        EXPECT_EQ(reply.status, 200);
        return IniFile::fromBytes(reply.body);
    }

    // The address as a path of this server, or empty when it points elsewhere.
    QString localPath(const QString& address)
    {
        const QString base = server().baseUrl();
        return address.startsWith(base) ? address.mid(base.size()) : QString();
    }
};

TEST_F(DownloadContractTest, ConfigIniIsGbkCrlfAndStartsWithTheMarker)
{
    const HttpReply reply = client().get(QStringLiteral("config.ini"));
    ASSERT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.startsWith(";Morlix client config\r\n"));
    // A UTF-8 byte order mark would stand in front of the marker and has no place in a GBK file.
    EXPECT_FALSE(reply.body.startsWith("\xEF\xBB\xBF"));
    // Equal counts mean that no line feed stands alone: "a\r\nb\n" has two line feeds but only one
    // pair.
    EXPECT_EQ(reply.body.count("\n"), reply.body.count("\r\n"));
    EXPECT_TRUE(reply.body.contains(toGbk(u"禾岚网模拟炒股软件")));
}

TEST_F(DownloadContractTest, EveryServerListPointsBackHere)
{
    const IniFile ini = config();
    const int sites = ini.readInteger(QStringLiteral("server"), QStringLiteral("count"), 0);
    // The lower limit also keeps the loop below from passing without checking a single site.
    ASSERT_GE(sites, 2);
    QList<int> ids;
    // Keys are numbered from 1 up to and including the count: ip1, id1, ip2, id2.
    for (int n = 1; n <= sites; ++n) {
        const QString ip = ini.readString(QStringLiteral("server"), QStringLiteral("ip%1").arg(n), {});
        ASSERT_FALSE(localPath(ip).isEmpty()) << ip.toStdString();
        ids.append(ini.readInteger(QStringLiteral("server"), QStringLiteral("id%1").arg(n), 0));
        const HttpReply online = client().get(localPath(ip) + QStringLiteral("client/online.asp"));
        EXPECT_EQ(online.status, 200);
        // The number must be positive and have no leading zero: MORLIX:12 matches, MORLIX:0 and
        // MORLIX:012 do not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^MORLIX:[1-9][0-9]*$"))
                        .match(QString::fromLatin1(online.body))
                        .hasMatch())
            << online.body.toStdString();
    }
    const int vipId = ini.readInteger(QStringLiteral("server"), QStringLiteral("vipid"), 0);
    // The VIP site has an id outside the numbered list, so an id tells the two kinds of site
    // apart.
    EXPECT_FALSE(ids.contains(vipId));
    const QString vipUrl = ini.readString(QStringLiteral("server"), QStringLiteral("vipurl"), {});
    EXPECT_EQ(client().get(localPath(vipUrl) + QStringLiteral("client/online.asp")).status, 200);

    const int quoteServers = ini.readInteger(QStringLiteral("HQ"), QStringLiteral("count"), 0);
    ASSERT_GE(quoteServers, 2);
    for (int n = 1; n <= quoteServers; ++n) {
        const QString ip = ini.readString(QStringLiteral("HQ"), QStringLiteral("ip%1").arg(n), {});
        const HttpReply quotes =
            client().get(localPath(ip) + QStringLiteral("BinStock.dll?stock=1600000&field=zx"));
        EXPECT_EQ(quotes.status, 200);
        // The request names the stock with seven digits, 1600000, while the reply starts with the
        // six-digit code without the leading 1.
        EXPECT_TRUE(quotes.body.startsWith("600000,")) << quotes.body.toStdString();
    }
    EXPECT_EQ(ini.readString(QStringLiteral("track"), QStringLiteral("ip"), {}), QStringLiteral("127.0.0.1"));
    EXPECT_GT(ini.readInteger(QStringLiteral("track"), QStringLiteral("port"), 0), 0);
}

TEST_F(DownloadContractTest, UrlSectionNamesEveryLinkAndTheFetchedFolders)
{
    const IniFile ini = config();
    // Only the presence of these keys is checked. The folders that get fetched are followed
    // further down.
    for (const char* key : {"download", "password", "register", "config", "code",   "news",    "ad",
                            "homepage", "help",     "mfsq",     "free",   "vip",    "grzy",    "yjbg",
                            "gsdxzz",   "lscpjl",   "phb",      "gsczgk", "mrrdgp", "vipsite", "community"})
        EXPECT_TRUE(ini.valueExists(QStringLiteral("URL"), QString::fromLatin1(key))) << key;
    const QString configFolder = ini.readString(QStringLiteral("URL"), QStringLiteral("config"), {});
    const QString codeFolder = ini.readString(QStringLiteral("URL"), QStringLiteral("code"), {});
    const QString vipSite = ini.readString(QStringLiteral("URL"), QStringLiteral("vipsite"), {});
    // File names are appended directly, so without the final slash "a/cfg" would turn into
    // "a/cfgconfig.ini".
    ASSERT_TRUE(configFolder.endsWith(u'/') && codeFolder.endsWith(u'/') && vipSite.endsWith(u'/'));
    EXPECT_EQ(client().get(localPath(configFolder) + QStringLiteral("config.ini")).status, 200);
    EXPECT_EQ(client().get(localPath(codeFolder) + QStringLiteral("ajax.xml")).status, 200);

    const HttpReply notice = client().get(localPath(vipSite) + QStringLiteral("cq/pmd.txt"));
    ASSERT_EQ(notice.status, 200);
    // The empty part after the last line break is dropped, otherwise it would count as a line
    // without a link.
    const QStringList lines = fromGbk(notice.body).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        // Takes everything after the first bar, including later bars. A line without a bar gives
        // an empty link, whose scheme is not http, and fails.
        const QString link = line.section(u'|', 1);
        EXPECT_TRUE(QUrl(link).scheme() == QStringLiteral("http")) << line.toStdString();
    }
}

TEST_F(DownloadContractTest, TokenKeysAreFiveLettersOrDigitsAndStayTheSame)
{
    const IniFile first = config();
    // The ten keys are numbered from 0, unlike the server lists, which start at 1.
    for (int n = 0; n < 10; ++n) {
        const QByteArray key = first.readBytes(QStringLiteral("Token"), QStringLiteral("Key%1").arg(n), {});
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9]{5}$")).match(QString::fromLatin1(key)).hasMatch())
            << key.toStdString();
    }
    // Compares a fresh download with the first one: a key made anew for each request would differ.
    EXPECT_EQ(config().readBytes(QStringLiteral("Token"), QStringLiteral("Key7"), {}),
              first.readBytes(QStringLiteral("Token"), QStringLiteral("Key7"), {}));
}

// The client's own reading of the list: UTF-8 to GBK, then every value between "text:'" and "',".
QList<QByteArray> entriesOf(const QByteArray& utf8)
{
    QByteArray text = toGbk(QString::fromUtf8(utf8));
    QList<QByteArray> entries;
    const QByteArray marker = "text:'";
    // Each pass cuts the text up to the start of the next value, so searching from the beginning
    // finds the following marker. From "text:'A',text:'B'," the passes take A and then B.
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker)) {
        text.remove(0, at + marker.size());
        const qsizetype end = text.indexOf("',");
        // An empty value gives 0 and an unterminated one -1, and neither is added. The loop still
        // moves on because the marker is already removed.
        if (end > 0)
            entries.append(text.left(end));
    }
    return entries;
}

TEST_F(DownloadContractTest, CodeListEntriesHaveTheDirectoryLayout)
{
    const HttpReply reply = client().get(QStringLiteral("ajax.xml"));
    ASSERT_EQ(reply.status, 200);
    const QList<QByteArray> entries = entriesOf(reply.body);
    ASSERT_GE(entries.size(), 200);
    for (const QByteArray& entry : entries) {
        // Asserted and not just expected, because the walk below reads up to byte 16. It also
        // demands at least one byte after the name field.
        ASSERT_GT(entry.size(), 17) << entry.toStdString();
        // The layout is six digits, three spaces and eight bytes of name, which puts the initials
        // at byte 17.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$"))
                        .match(QString::fromLatin1(entry.left(6)))
                        .hasMatch());
        EXPECT_EQ(entry.mid(6, 3), "   ");
        // The name field holds whole characters: walking it character by character lands on byte 17.
        qsizetype at = 9;
        // A byte from 0x81 up starts a two-byte GBK character. Four such characters step through
        // 9, 11, 13, 15 and 17, while one that starts at byte 16 would end at 18 and fail.
        while (at < 17)
            at += static_cast<unsigned char>(entry[at]) >= 0x81 ? 2 : 1;
        EXPECT_EQ(at, 17) << entry.toStdString();
    }
    const QByteArray expected = "600000   " + toGbk(u"浦发银行") + "PFYH";
    EXPECT_TRUE(entries.contains(expected));
    // Whoever searches for these letters from the top must meet 600000 first, even if another
    // entry contains them too.
    const auto found =
        std::find_if(entries.begin(), entries.end(), [](const QByteArray& e) { return e.contains("PFYH"); });
    ASSERT_NE(found, entries.end());
    EXPECT_TRUE(found->startsWith("600000"));
}

TEST_F(DownloadContractTest, ChartsAnswerOnEveryQuoteServer)
{
    const IniFile ini = config();
    const int quoteServers = ini.readInteger(QStringLiteral("HQ"), QStringLiteral("count"), 0);
    ASSERT_GE(quoteServers, 2);
    for (int n = 1; n <= quoteServers; ++n) {
        const QString chart =
            localPath(ini.readString(QStringLiteral("HQ"), QStringLiteral("ip%1").arg(n), {})) +
            QStringLiteral("chart.dll?stock=1600000");
        const HttpReply minute = client().get(chart + QStringLiteral("&kind=minute"));
        EXPECT_EQ(minute.status, 200);
        EXPECT_TRUE(minute.body.startsWith("600000,")) << minute.body.toStdString();
        const HttpReply days = client().get(chart + QStringLiteral("&kind=day&count=500"));
        EXPECT_EQ(days.status, 200);
        // The request asks for 500 days but the test needs only 120 separators, so a shorter
        // history passes.
        EXPECT_GE(days.body.count(';'), 120);
    }

    // 500 days were accepted above, so 501 and 0 mark the two ends of the allowed range. A bad or
    // missing parameter is refused with 400, an unknown stock is still answered with 200, and the
    // vip folder has no chart at all.
    const struct
    {
        const char* path;
        long status;
    } cases[] = {
        {"hq1/chart.dll?stock=1600000&kind=day&count=501", 400},
        {"hq1/chart.dll?stock=1600000&kind=day&count=0", 400},
        {"hq1/chart.dll?stock=1600000&kind=day&count=x", 400},
        {"hq1/chart.dll?stock=1600000&kind=week", 400},
        {"hq1/chart.dll?kind=minute", 400},
        {"hq1/chart.dll?stock=1999999&kind=minute", 200},
        {"vip/chart.dll?stock=1600000&kind=minute", 404},
    };
    for (const auto& c : cases) {
        const HttpReply reply = client().get(QString::fromLatin1(c.path));
        EXPECT_EQ(reply.status, c.status) << c.path;
    }
    // An unknown stock gives an empty body, not an error text that a client might read as chart
    // data.
    EXPECT_EQ(client().get(QStringLiteral("hq1/chart.dll?stock=1999999&kind=day")).body, QByteArray());
}

} // namespace
} // namespace morlix::test
