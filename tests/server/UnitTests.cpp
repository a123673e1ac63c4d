#include "ServerOptions.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "community/EquityCurve.h"
#include "site/CodeListWriter.h"
#include "site/ConfigIniWriter.h"
#include "store/DatabaseLocation.h"
#include "store/PasswordHash.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// A client that reads [HQ] AlwaysOpen=1 polls quotes at every hour; only a market that never closes
// says so.
TEST(ConfigIniWriterTest, AlwaysOpenIsServedOnlyForAMarketThatNeverCloses)
{
    server::ConfigIniInput input;
    input.baseUrl = QStringLiteral("http://127.0.0.1:8960/");
    const IniFile usual = IniFile::fromBytes(server::writeConfigIni(input));
    EXPECT_FALSE(usual.readBool(QStringLiteral("HQ"), QStringLiteral("AlwaysOpen"), false));
    input.alwaysOpen = true;
    const IniFile always = IniFile::fromBytes(server::writeConfigIni(input));
    EXPECT_TRUE(always.readBool(QStringLiteral("HQ"), QStringLiteral("AlwaysOpen"), false));
    EXPECT_EQ(always.readInteger(QStringLiteral("HQ"), QStringLiteral("interval"), 0), 6);
}

TEST(ConfigIniWriterTest, EveryListedProcessServesEverySiteAndTheQuotes)
{
    server::ConfigIniInput input;
    input.baseUrl = QStringLiteral("http://a.example:8960/");
    input.sites = {{1, QStringLiteral("site one"), QStringLiteral("site1")},
                   {2, QStringLiteral("site two"), QStringLiteral("site2")}};
    const IniFile alone = IniFile::fromBytes(server::writeConfigIni(input));
    EXPECT_EQ(alone.readInteger(QStringLiteral("server"), QStringLiteral("count"), 0), 2);
    EXPECT_EQ(alone.readInteger(QStringLiteral("HQ"), QStringLiteral("count"), 0), 2);
    // Absent means plain, as every service without TLS has it.
    EXPECT_FALSE(server::writeConfigIni(input).contains("TLS="));
    input.trackTls = true;
    EXPECT_EQ(IniFile::fromBytes(server::writeConfigIni(input))
                  .readString(QStringLiteral("track"), QStringLiteral("TLS"), {}),
              QStringLiteral("1"));

    input.processUrls = {QStringLiteral("http://a.example:8960/"), QStringLiteral("http://b.example:8960/")};
    const IniFile both = IniFile::fromBytes(server::writeConfigIni(input));
    const auto text = [&](const char* section, const QString& key) {
        return both.readString(QString::fromLatin1(section), key, QString());
    };
    EXPECT_EQ(both.readInteger(QStringLiteral("server"), QStringLiteral("count"), 0), 4);
    const QString servers[][2] = {{QStringLiteral("http://a.example:8960/site1/"), QStringLiteral("1")},
                                  {QStringLiteral("http://b.example:8960/site1/"), QStringLiteral("1")},
                                  {QStringLiteral("http://a.example:8960/site2/"), QStringLiteral("2")},
                                  {QStringLiteral("http://b.example:8960/site2/"), QStringLiteral("2")}};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(text("server", QStringLiteral("ip%1").arg(n)), servers[n - 1][0]);
        EXPECT_EQ(text("server", QStringLiteral("id%1").arg(n)), servers[n - 1][1]);
    }
    EXPECT_EQ(both.readInteger(QStringLiteral("HQ"), QStringLiteral("count"), 0), 4);
    EXPECT_EQ(text("HQ", QStringLiteral("ip3")), QStringLiteral("http://b.example:8960/hq1/"));
    EXPECT_EQ(text("HQ", QStringLiteral("ip4")), QStringLiteral("http://b.example:8960/hq2/"));
}

TEST(CodeListEntryTest, NameFieldIsEightBytesCutOnACharacterBoundary)
{
    const struct
    {
        const char* name;
        QString securityName;
        QByteArray pinyin;
        QByteArray expectedName;
    } cases[] = {
        {"four characters fill it", QStringLiteral("浦发银行"), "PFYH", toGbk(u"浦发银行")},
        {"short name is padded", QStringLiteral("万科A"), "WKA", toGbk(u"万科A") + "   "},
        {"long name is cut to whole characters", QStringLiteral("ST中国高科"), "STZGGK", toGbk(u"ST中国高")},
        {"a character that does not fit leaves a blank", QStringLiteral("N中国高科"), "NZGGK",
         toGbk(u"N中国高") + " "},
        {"quote is dropped", QStringLiteral("A'B"), "AB", "AB      "},
    };
    for (const auto& c : cases) {
        server::SecurityInfo security;
        security.code = "600000";
        security.name = toGbk(c.securityName);
        security.pinyin = c.pinyin;
        const QByteArray entry = server::codeListEntry(security);
        EXPECT_EQ(entry.left(9), "600000   ") << c.name;
        EXPECT_EQ(entry.mid(9, 8), c.expectedName) << c.name;
        EXPECT_EQ(entry.mid(17), c.pinyin) << c.name;
    }
}

TEST(CodeListTest, EntriesStandBetweenTheMarkersInUtf8)
{
    server::SecurityInfo security{"600000", toGbk(u"浦发银行"), "PFYH", '1', 'A'};
    const QByteArray list = server::writeCodeList({security});
    EXPECT_TRUE(list.contains(QStringLiteral("text:'600000   浦发银行PFYH',").toUtf8()));
}

TEST(PasswordHashTest, MatchesOnlyTheSamePasswordAndSaltsEachHash)
{
    const server::PasswordHash first = server::PasswordHash::make("demo123", 1000);
    const server::PasswordHash second = server::PasswordHash::make("demo123", 1000);
    EXPECT_TRUE(first.matches("demo123"));
    EXPECT_FALSE(first.matches("demo124"));
    EXPECT_FALSE(first.matches(""));
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    EXPECT_FALSE(server::PasswordHash{}.matches("demo123"));
}

TEST(ServerOptionsTest, ReadsOptionsAndRejectsMistakes)
{
    auto parsed = server::ServerOptions::parse({QStringLiteral("--data"), QStringLiteral("/tmp/x"),
                                                QStringLiteral("--listen"), QStringLiteral("0.0.0.0"),
                                                QStringLiteral("--http-port"), QStringLiteral("0"),
                                                QStringLiteral("--track-port"), QStringLiteral("9000")});
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    EXPECT_EQ(parsed->dataDir, QStringLiteral("/tmp/x"));
    EXPECT_EQ(parsed->listen, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(parsed->httpPort, 0);
    EXPECT_EQ(parsed->trackPort, 9000);

    const auto defaults = server::ServerOptions::parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->listen, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(defaults->httpPort, 8960);
    EXPECT_EQ(defaults->trackPort, 8961);
    EXPECT_EQ(defaults->expertIntervalSeconds, 60);
    const auto fast =
        server::ServerOptions::parse({QStringLiteral("--expert-interval"), QStringLiteral("5")});
    ASSERT_TRUE(fast.ok());
    EXPECT_EQ(fast->expertIntervalSeconds, 5);
    EXPECT_FALSE(defaults->demoAccounts) << "a new folder gets no account with a published password";
    const auto demo = server::ServerOptions::parse({QStringLiteral("--demo-accounts")});
    ASSERT_TRUE(demo.ok());
    EXPECT_TRUE(demo->demoAccounts);
    EXPECT_FALSE(defaults->tls());

    const auto spread = server::ServerOptions::parse(
        {QStringLiteral("--process-url"), QStringLiteral("https://a.example:8960"),
         QStringLiteral("--process-url"), QStringLiteral("https://b.example:8960/"),
         QStringLiteral("--tls-cert"), QStringLiteral("/etc/c.pem"), QStringLiteral("--tls-key"),
         QStringLiteral("/etc/c.key")});
    ASSERT_TRUE(spread.ok()) << spread.error().toStdString();
    EXPECT_EQ(spread->processUrls, QStringList({QStringLiteral("https://a.example:8960/"),
                                                QStringLiteral("https://b.example:8960/")}));
    EXPECT_TRUE(spread->tls());
    EXPECT_EQ(spread->tlsCertFile, QStringLiteral("/etc/c.pem"));
    EXPECT_EQ(spread->tlsKeyFile, QStringLiteral("/etc/c.key"));

    const struct
    {
        const char* given;
        const char* kept;
    } publicUrls[] = {
        {"http://contest.example:8000", "http://contest.example:8000/"},
        {"https://contest.example/morlix", "https://contest.example/morlix/"},
        {"http://192.168.1.5:8960/", "http://192.168.1.5:8960/"},
    };
    for (const auto& c : publicUrls) {
        const auto withUrl =
            server::ServerOptions::parse({QStringLiteral("--public-url"), QString::fromLatin1(c.given)});
        ASSERT_TRUE(withUrl.ok()) << c.given << ": " << withUrl.error().toStdString();
        EXPECT_EQ(withUrl->publicUrl, QString::fromLatin1(c.kept));
    }
    EXPECT_TRUE(defaults->publicUrl.isEmpty());

    for (const QStringList& wrong :
         {QStringList{QStringLiteral("--public-url"), QStringLiteral("contest.example")},
          QStringList{QStringLiteral("--public-url"), QStringLiteral("ftp://contest.example/")},
          QStringList{QStringLiteral("--public-url"), QStringLiteral("http://user@contest.example/")},
          QStringList{QStringLiteral("--public-url"), QStringLiteral("http://contest.example/?a=1")},
          QStringList{QStringLiteral("--http-port"), QStringLiteral("70000")},
          QStringList{QStringLiteral("--listen"), QStringLiteral("localhost:1")},
          QStringList{QStringLiteral("--data")}, QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--expert-interval"), QStringLiteral("0")},
          QStringList{QStringLiteral("--expert-interval"), QStringLiteral("soon")}})
        EXPECT_FALSE(server::ServerOptions::parse(wrong).ok()) << wrong.join(u' ').toStdString();
}

TEST(EquityCurveTest, OnePointForTheStartEachCloseAndNowAboutTheCapitalLine)
{
    const QString svg = server::equityCurveSvg(
        1000000.0, {{QDate(2026, 12, 14), 1010000.0}, {QDate(2026, 12, 15), 990000.0}}, 1005000.0);
    EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg ")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));
    const QString points = svg.section(QStringLiteral("points=\""), 1).section(u'"', 0, 0);
    const QStringList pairs = points.split(u' ');
    ASSERT_EQ(pairs.size(), 4);
    const auto yOf = [&](int i) { return pairs[i].section(u',', 1).toDouble(); };
    const double capitalY = svg.section(QStringLiteral("y1=\""), 1).section(u'"', 0, 0).toDouble();
    EXPECT_DOUBLE_EQ(yOf(0), capitalY); // starts at the capital
    EXPECT_LT(yOf(1), capitalY);        // above it after a gain
    EXPECT_GT(yOf(2), capitalY);        // below it after a loss
    EXPECT_LT(yOf(3), capitalY);
    EXPECT_LT(pairs[0].section(u',', 0, 0).toDouble(), pairs[3].section(u',', 0, 0).toDouble());
    EXPECT_TRUE(svg.contains(QStringLiteral("2026-12-14")));
    EXPECT_TRUE(svg.contains(QStringLiteral("#c62828"))); // ahead of the capital: red, as gains are

    // A new account: the capital and now.
    const QString fresh = server::equityCurveSvg(500000.0, {}, 500000.0);
    EXPECT_EQ(fresh.section(QStringLiteral("points=\""), 1).section(u'"', 0, 0).split(u' ').size(), 2);
}

TEST(DatabaseLocationTest, ReadsBothStoresAndNeverRepeatsAPassword)
{
    using server::DatabaseLocation;
    const struct
    {
        const char* given;
        const char* shown; // displayText(); empty: refused
    } cases[] = {
        {"postgresql://contest@db.example:5433/morlix", "postgresql://contest@db.example:5433/morlix"},
        {"postgres://db.example/morlix", "postgresql://db.example:5432/morlix"},
        {"postgresql://contest@[::1]:5432/morlix", "postgresql://contest@[::1]:5432/morlix"},
        {"sqlite:/srv/contest/contest.db", "sqlite:/srv/contest/contest.db"},
        {"sqlite:", ""},
        {"postgresql://contest@db.example:5432/", ""},
        {"postgresql://contest@db.example/morlix?sslmode=disable", ""},
        {"mysql://contest@db.example/morlix", ""},
        {"/srv/contest/contest.db", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = DatabaseLocation::parse(QString::fromLatin1(c.given));
        EXPECT_EQ(parsed.ok(), *c.shown != 0) << c.given;
        if (parsed.ok()) {
            EXPECT_EQ(parsed->displayText(), QString::fromLatin1(c.shown));
        }
    }

    for (const char* withPassword :
         {"postgresql://contest:s3cret@db.example:5432/morlix", "postgresql://contest:s3cret@db.example/",
          "postgres://:s3cret@db.example/morlix"}) {
        const auto parsed =
            server::ServerOptions::parse({QStringLiteral("--database"), QString::fromLatin1(withPassword)});
        ASSERT_FALSE(parsed.ok()) << withPassword;
        EXPECT_FALSE(parsed.error().contains(QStringLiteral("s3cret"))) << parsed.error().toStdString();
        EXPECT_TRUE(parsed.error().contains(QStringLiteral("PGPASSWORD"))) << parsed.error().toStdString();
    }

    const auto defaults = server::ServerOptions::parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_FALSE(defaults->database.has_value()) << "without --database, the data folder's file";
}

} // namespace
} // namespace morlix::test
