/*
 * Checks how the first part of an HTTP request is read: where the head ends, which heads
 * parseRequestHead accepts or refuses and with which status, and what an accepted request then
 * holds. The cases stand in tables whose rows are named or quoted in the failure message, so a
 * failure says which head was misread. The last test compares RequestTarget with QUrl over chosen
 * and generated targets, so that the two readings cannot drift apart unnoticed.
 */
#include "http/HttpRequest.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <random>

namespace morlix::server {
namespace {

// One row of the table below: a whole head and the status of the refusal it should meet. The name
// serves the failure message alone.
struct HeadCase
{
    const char* name;
    QByteArray head;
    int status; // 0: accepted
};

// Folds both outcomes into one number, so that one table can expect acceptance and refusal alike:
// a refusal gives its own status, a parsed request gives 0.
int statusOf(const std::variant<HttpRequest, HttpRefusal>& parsed)
{
    const HttpRefusal* refusal = std::get_if<HttpRefusal>(&parsed);
    return refusal ? refusal->status : 0;
}

TEST(HttpRequestHead, AcceptsWellFormedHeadsAndRefusesTheRestWithTheirStatus)
{
    // An HTTP/1.0 request needs no Host, so each row built on this line is judged by its length
    // and encoding headers alone.
    const QByteArray post = "POST /site1/dll/login.dll HTTP/1.0\r\n";
    // Limits are met from both sides: a length of 65536 passes, 65537 gives 413. 2^64+1 would wrap
    // to 1 in 64 bits, so its row catches a parser that lets the number overflow. A length that is
    // not plain digits gives 400, and so do two lengths, even equal ones whose names differ in
    // case. Chunked alone gives 411, but together with a length it gives 400.
    const HeadCase cases[] = {
        {"HTTP/1.1 with Host", "GET /config.ini HTTP/1.1\r\nHost: a\r\n\r\n", 0},
        {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", 0},
        {"bare line feeds", "GET / HTTP/1.1\nHost: a\n\n", 0},
        {"length at the limit", post + "Content-Length: 65536\r\n\r\n", 0},
        {"length past the limit", post + "Content-Length: 65537\r\n\r\n", 413},
        {"length of 2^64+1", post + "Content-Length: 18446744073709551617\r\n\r\n", 413},
        {"length abc", post + "Content-Length: abc\r\n\r\n", 400},
        {"length -1", post + "Content-Length: -1\r\n\r\n", 400},
        {"length +5", post + "Content-Length: +5\r\n\r\n", 400},
        {"empty length", post + "Content-Length:\r\n\r\n", 400},
        {"two lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"two equal lengths", post + "Content-Length: 5\r\ncontent-length: 5\r\n\r\n", 400},
        {"length and chunked", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 400},
        {"chunked alone", post + "Transfer-Encoding: chunked\r\n\r\n", 411},
        {"folded header", "GET / HTTP/1.0\r\nX-A: 1\r\n  continued\r\n\r\n", 400},
        {"blank before colon", "GET / HTTP/1.0\r\nHost : a\r\n\r\n", 400},
        {"no colon", "GET / HTTP/1.0\r\nHost\r\n\r\n", 400},
        {"control byte in value", "GET / HTTP/1.0\r\nX-A: a\x01z\r\n\r\n", 400},
        {"bare carriage return", "GET / HTTP/1.0\r\nX-A: a\rb\r\n\r\n", 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 505},
        {"not HTTP", "GET / FTP/1.0\r\n\r\n", 400},
        {"two blanks", "GET  / HTTP/1.0\r\n\r\n", 400},
        {"absolute target", "GET http://a/ HTTP/1.0\r\n\r\n", 400},
        {"blank in target", "GET /a b HTTP/1.0\r\n\r\n", 400},
        {"bad escape in target", "GET /a%zz HTTP/1.0\r\n\r\n", 400},
        {"empty method", " / HTTP/1.0\r\n\r\n", 400},
        {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"over 16 KiB", "GET / HTTP/1.0\r\nX-A: " + QByteArray(16 * 1024, 'a') + "\r\n\r\n", 431},
        {"no blank line", "GET / HTTP/1.0\r\n", 400},
    };
    // The default limits. The rows around 65536 bytes and 16 KiB depend on them, so a changed
    // default needs those rows changed too.
    const HttpLimits limits;
    for (const HeadCase& c : cases)
        EXPECT_EQ(statusOf(parseRequestHead(c.head, limits)), c.status) << c.name;
}

TEST(HttpRequestHead, ReadsTargetHeadersLengthAndKeepAlive)
{
    const HttpLimits limits;
    // The cookie header is sent in lower case and asked for in upper case, so the lookup must
    // ignore case. Its value loses the blanks around it and keeps the one inside.
    const auto parsed = parseRequestHead("POST /site1/dll/wt.dll?a=1 HTTP/1.1\r\nHost: h:1\r\n"
                                         "cookie:  tok en \r\nContent-Length: 12\r\n\r\n",
                                         limits);
    // std::get throws when the variant holds the refusal, so the test has to stop here if the head
    // was refused.
    ASSERT_TRUE(std::holds_alternative<HttpRequest>(parsed));
    const HttpRequest& request = std::get<HttpRequest>(parsed);
    EXPECT_TRUE(request.isPost());
    EXPECT_EQ(request.target.path(), QStringLiteral("/site1/dll/wt.dll"));
    EXPECT_EQ(request.target.encodedQuery(), QByteArray("a=1"));
    EXPECT_EQ(request.value("COOKIE"), QByteArray("tok en"));
    EXPECT_EQ(request.contentLength, 12);
    EXPECT_TRUE(request.keepAlive);

    // The default depends on the version: HTTP/1.1 keeps the connection unless told to close,
    // HTTP/1.0 closes it unless told Keep-Alive.
    const struct
    {
        QByteArray head;
        bool keepAlive;
    } connections[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const auto& c : connections) {
        const auto read = parseRequestHead(c.head, limits);
        ASSERT_TRUE(std::holds_alternative<HttpRequest>(read)) << c.head.toStdString();
        EXPECT_EQ(std::get<HttpRequest>(read).keepAlive, c.keepAlive) << c.head.toStdString();
    }
}

TEST(HttpRequestHead, FindsTheEndOfTheHeadAcrossPieces)
{
    const QByteArray head = "GET / HTTP/1.0\r\nHost: a\r\n\r\nBODY";
    // The result is the offset just past the blank line, where the body starts; here the four
    // bytes of BODY remain.
    EXPECT_EQ(findHeadEnd(head), head.size() - 4);
    // The request line has 14 characters and two line feeds follow, so the head ends at 16, before
    // the X.
    EXPECT_EQ(findHeadEnd("GET / HTTP/1.0\n\nX"), 16);
    EXPECT_EQ(findHeadEnd("GET / HTTP/1.0\r\nHost: a\r\n"), -1);
    // Searching on from where the last piece ended still sees a blank line that straddles it.
    EXPECT_EQ(findHeadEnd(head, head.indexOf("\r\n\r\n") + 2), head.size() - 4);
}

// The target is read without QUrl where that gives the same answer, so every reading is checked
// against QUrl's: chosen targets, then many made of the characters that matter to it.
TEST(RequestTargetReading, AgreesWithQUrlInStrictMode)
{
    // Places where two readings part easily: an escaped slash, a broken escape, a key given twice
    // or without a value, a second question mark, two slashes that introduce a host.
    QList<QByteArray> targets = {
        "/hq1/BinStock.dll?stock=0000001,1600000&field=(zdf),zx",
        "/a%41b?x=%e4%b8&stock=1",
        "/a%2Fb",
        "/a%zz",
        "/a?x=%1",
        "//host/site1/dll/wt.dll",
        "//[::1/x",
        "/a?stock=a=b&stock=2",
        "/a?&&stock=5&",
        "/a?stock&field",
        "/a#b",
        "/a?b?c",
        "/%7e/./../x",
        "/a{b",
        "/a?x=[1]",
    };
    // The percent sign stands here twice among hex digits, so that the random targets hold whole
    // escapes as well as broken ones.
    const QByteArray alphabet = "/?&=%#%2Aa1fF.,:;[]{}|^`\"<>()+~!$'*@-_ ";
    // The fixed seed gives the same targets in each run, so a failure can be repeated.
    std::mt19937 random(21);
    for (int n = 0; n < 20000; ++n) {
        QByteArray target = "/";
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            target += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        targets.append(target);
    }
    for (const QByteArray& text : std::as_const(targets)) {
        const RequestTarget target(text);
        const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
        // QUrl calls a target relative when it has no scheme, even if it names a host:
        // //host/site1/dll/wt.dll is valid here, and its path is /site1/dll/wt.dll.
        const bool valid = url.isValid() && url.isRelative() && !url.hasFragment();
        ASSERT_EQ(target.isValid(), valid) << text.constData();
        if (!valid)
            continue;
        ASSERT_EQ(target.path(), url.path()) << text.constData();
        ASSERT_EQ(target.encodedQuery(), url.query(QUrl::FullyEncoded).toLatin1()) << text.constData();
        // QUrlQuery splits a pair at its first equals sign and returns the first of several equal
        // keys, so /a?stock=a=b&stock=2 must read as a=b.
        const QUrlQuery query(url);
        for (const QByteArray& key : {QByteArray("stock"), QByteArray("field"), QByteArray("x")})
            ASSERT_EQ(target.queryValue(key),
                      query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toLatin1())
                << text.constData() << ' ' << key.constData();
    }
}

} // namespace
} // namespace morlix::server
