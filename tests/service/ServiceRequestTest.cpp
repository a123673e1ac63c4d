/*
 * Drives CurlServiceClient against a local HTTP server and compares the bytes it sends, the
 * replies it reports and how often it calls back. A request takes a context of clock, token keys
 * and user name, and its completion arrives later through the Qt event loop, so the tests spin
 * that loop until the handler has run. CheckRequestDone turns the reply into success or a message
 * for the user, and SplitReplyStatus then separates the status from the text. A route must be set
 * on the server before the request that uses it.
 */
#include "service/CurlServiceClient.h"

#include "common/GbkCodec.h"
#include "protocol/TokenCipher.h"
#include "support/FakeClock.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace morlix::test {
namespace {

// The client seals the cookie with this table and the tests open it with the same one, so both
// sides must use the same keys in the same order.
TokenKeyTable sampleKeys()
{
    return TokenKeyTable::fromKeys(
        {"k0a9Z", "Q1w2E", "zx!cv", "55555", "abcde", "M0rl1", "#$%&(", "key_7", "ab8c2", "nine9"});
}

// Returns the first header of that name, compared without regard to case, or an empty array if
// there is none. The request must contain the blank line that ends the headers, because first()
// needs a length that is not negative.
QByteArray headerValue(const QByteArray& request, const QByteArray& name)
{
    const QList<QByteArray> lines = request.first(request.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // The request line has no colon here and is skipped. Splitting at the line feed leaves a
        // carriage return on each value, which trimmed() takes off.
        if (colon > 0 && line.first(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The clock stands still at 09:05:07, so the time text inside each request is known in advance.
// Completions are tied to m_owner, which lives as long as the test, so a handler is dropped only
// where a test passes a shorter-lived owner of its own.
class ServiceRequestTest : public ::testing::Test
{
protected:
    // Posts one request and waits for its single completion.
    ServiceReply post(const QString& url,
                      const FormFields& fields = {{QStringLiteral("userid"), QStringLiteral("u1")}})
    {
        int calls = 0;
        ServiceReply got;
        m_service.PostServiceRequest(context(), url, fields, &m_owner, [&](const ServiceReply& reply) {
            ++calls;
            got = reply;
        });
        // Nothing may complete before PostServiceRequest has returned, not even a request that
        // fails before it is sent, so a caller can finish its own steps first.
        EXPECT_EQ(calls, 0) << "completed inside the call";
        EXPECT_TRUE(waitUntil([&] { return calls > 0; }));
        // One completion has been counted by now; another round of the event loop lets a wrongly
        // queued second one show up in the check below.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        return got;
    }

    ServiceRequestContext context() { return {m_clock, m_keys, QStringLiteral("张三")}; }

    CurlServiceClient m_service;
    TestHttpServer m_server;
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))};
    TokenKeyTable m_keys = sampleKeys();
    QObject m_owner;
};

TEST_F(ServiceRequestTest, SendsTheEnvelopeByteForByte)
{
    TestHttpServer::Route route;
    // The status and its colon lead the body. SplitReplyStatus cuts them off in place, which
    // leaves only the GBK text, decoded by StreamToText.
    route.body = "0:" + toGbk(u"欢迎");
    m_server.setRoute("/dll/login.dll", route);

    const ServiceReply reply = post(m_server.url(QStringLiteral("/dll/login.dll")),
                                    {{QStringLiteral("userid"), QStringLiteral("a&b=c")},
                                     {QStringLiteral("pass"), QStringLiteral("x y+中")}});

    const RequestCheck check = CheckRequestDone(reply);
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    EXPECT_TRUE(check.message.isEmpty());
    QString text = StreamToText(reply);
    EXPECT_TRUE(SplitReplyStatus(text));
    EXPECT_EQ(text, QStringLiteral("欢迎"));

    ASSERT_EQ(m_server.requests().size(), 1);
    const QByteArray request = m_server.requests().constFirst();
    EXPECT_TRUE(request.startsWith("POST /dll/login.dll HTTP/1.0\r\n")) << request.constData();
    EXPECT_EQ(headerValue(request, "Accept"),
              "text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_EQ(headerValue(request, "User-Agent"), "Mozilla/3.0 (compatible)");
    EXPECT_EQ(headerValue(request, "Pragma"), "no-cache");
    EXPECT_EQ(headerValue(request, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(headerValue(request, "Expect").isEmpty());

    const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
    // Fields keep the order they were given in and the client adds time last. Text is turned into
    // GBK before escaping, so 中 becomes %D6%D0, and a space becomes %20 because a plus sign is
    // itself data, sent as %2B.
    EXPECT_EQ(body, "userid=a%26b%3Dc&pass=x%20y%2B%D6%D0&time=09057");
    // The length counts the escaped bytes, 47 for this body, not the characters of the original
    // fields.
    EXPECT_EQ(headerValue(request, "Content-Length"), QByteArray::number(body.size()));

    const QByteArray cookie = headerValue(request, "Cookie");
    // The cookie is the bare sealed token, without the usual name=value form.
    EXPECT_FALSE(cookie.contains('='));
    const Result<QByteArray> sealed = DecryptToken(m_keys, cookie);
    ASSERT_TRUE(sealed.ok()) << sealed.error().toStdString();
    // The token seals the user name in GBK followed directly by the same time text as in the body,
    // here 09057.
    EXPECT_EQ(*sealed, toGbk(u"张三") + "09057");
}

TEST_F(ServiceRequestTest, TimeTextFollowsTheClockForBodyAndCookie)
{
    m_server.setRoute("/t", {});
    // The clock is moved before context() is built for the post, and both the body and the cookie
    // must show the new time, 000737.
    m_clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 7, 37)));
    EXPECT_TRUE(CheckRequestDone(post(m_server.url(QStringLiteral("/t")))).ok);
    const QByteArray request = m_server.requests().constLast();
    EXPECT_TRUE(request.endsWith("&time=000737"));
    EXPECT_EQ(*DecryptToken(m_keys, headerValue(request, "Cookie")), toGbk(u"张三") + "000737");
}

// One way for a request to fail, with the reply expected from it. An error code of 0 with status
// 404 is a failure, and so is status 200 with a non-zero code, so neither number alone tells
// whether a request succeeded.
struct FailureCase
{
    const char* name;
    // A function rather than a text, because the server's port is known only once the fixture of
    // the running test exists.
    std::function<QString(TestHttpServer&)> url;
    int errorCode; // -1: any non-zero code
    int statusCode;
    QString reasonStart;
    // Whether the server may have acted on the request.
    bool requestSent;
};

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ServiceRequestFailure : public ServiceRequestTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Asking for port 0 lets the system pick a free one. The probe is destroyed on return and stops
// listening, so a connection to that port is refused.
quint16 closedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

TEST_P(ServiceRequestFailure, GivesTheCommunicationFailureMessage)
{
    using Route = TestHttpServer::Route;
    using Fault = TestHttpServer::Fault;
    // The server announces a good answer but breaks off during the body, so the reply keeps status
    // 200 and OK while its error code is non-zero.
    m_server.setRoute("/short", Route::faulty(Fault::CutShort, QByteArray(4000, 'x')));
    m_server.setRoute("/drop", Route::faulty(Fault::DropConnection));
    // Six is one redirect more than the client follows, so the reply ends on the last 302 and not
    // on the final route.
    m_server.setRedirectChain("/six", 6, TestHttpServer::Route::ok("0:ok"));
    m_server.setRoute("/to-ftp", Route::redirect("ftp://127.0.0.1/x"));

    const FailureCase& c = GetParam();
    const ServiceReply reply = post(c.url(m_server));
    if (c.errorCode >= 0)
        EXPECT_EQ(reply.errorCode, c.errorCode);
    else
        EXPECT_NE(reply.errorCode, 0);
    EXPECT_EQ(reply.statusCode, c.statusCode);
    EXPECT_TRUE(reply.reasonText.startsWith(c.reasonStart)) << reply.reasonText.toStdString();
    EXPECT_EQ(reply.requestSent, c.requestSent);

    const RequestCheck check = CheckRequestDone(reply);
    EXPECT_FALSE(check.ok);
    // The error code and the reason are taken from the reply, since some cases leave them open;
    // the status comes from the case. The message needs all three, in this order.
    const QString expected = QStringLiteral("与服务器通讯失败，请重新尝试本次操作!\r\n错误代码:") +
                             QString::number(reply.errorCode) + QStringLiteral("\r\n状态代码:") +
                             QString::number(c.statusCode) + QStringLiteral("\r\n错误信息:") +
                             reply.reasonText + QStringLiteral("\r\n如果多次失败，请与客户人员联系！");
    EXPECT_EQ(check.message, expected);
}

// Where no server was reached because of a bad name or a closed port, the status is still reported
// as 404, and requestSent is what tells these cases from a real Not Found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceRequestFailure,
    ::testing::Values(
        FailureCase{"NotFound", [](TestHttpServer& s) { return s.url(QStringLiteral("/nothing")); }, 0, 404,
                    QStringLiteral("Not Found"), true},
        FailureCase{"Unresolvable",
                    [](TestHttpServer&) { return QStringLiteral("http://no-such-host.invalid/dll/x"); }, 6,
                    404, QStringLiteral("can't resolve hostname to IP address"), false},
        FailureCase{
            "Unreachable",
            [](TestHttpServer&) { return QStringLiteral("http://127.0.0.1:%1/dll/x").arg(closedPort()); }, 7,
            404, QStringLiteral("can't connect: Connection refused (Error #111)"), false},
        FailureCase{
            "Dropped", [](TestHttpServer& s) { return s.url(QStringLiteral("/drop")); }, -1, 0, {}, true},
        FailureCase{"CutShort", [](TestHttpServer& s) { return s.url(QStringLiteral("/short")); }, -1, 200,
                    QStringLiteral("OK"), true},
        FailureCase{"SixRedirects", [](TestHttpServer& s) { return s.url(QStringLiteral("/six")); }, -1, 302,
                    QStringLiteral("Found"), true},
        FailureCase{"NotHttp",
                    [](TestHttpServer& s) { return QStringLiteral("ftp://127.0.0.1:%1/x").arg(s.port()); },
                    -1,
                    0,
                    {},
                    false},
        FailureCase{"RedirectToNotHttp", [](TestHttpServer& s) { return s.url(QStringLiteral("/to-ftp")); },
                    -1, 302, QStringLiteral("Found"), true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST_F(ServiceRequestTest, FollowsFiveRedirects)
{
    m_server.setRedirectChain("/five", 5, TestHttpServer::Route::ok("0:done"));
    const ServiceReply reply = post(m_server.url(QStringLiteral("/five")));
    EXPECT_TRUE(CheckRequestDone(reply).ok);
    EXPECT_EQ(reply.body, "0:done");
    // Five redirects and the final page make six requests. With the SixRedirects case above, this
    // fixes the limit at exactly five.
    EXPECT_EQ(m_server.requests().size(), 6);
}

TEST_F(ServiceRequestTest, ManyRequestsInFlightCompleteOnceEach)
{
    constexpr int count = 8;
    // Each route answers with its own number, so a reply handed to the wrong handler is noticed.
    for (int n = 0; n < count; ++n)
        m_server.setRoute("/r" + QByteArray::number(n),
                          TestHttpServer::Route::ok("0:" + QByteArray::number(n)));
    m_server.setRoute("/slow", TestHttpServer::Route::faulty(TestHttpServer::Fault::Stall));

    // Slots 0 to 7 count the quick requests and the last slot, at index count, the stalled one.
    std::vector<int> calls(count + 1, 0);
    bool slowFirst = false;
    m_service.PostServiceRequest(context(), m_server.url(QStringLiteral("/slow")), {}, &m_owner,
                                 [&](const ServiceReply& reply) {
                                     ++calls[count];
                                     EXPECT_NE(reply.errorCode, 0);
                                     // True only if the stalled request finished while the first
                                     // quick one was still open, which would mean that requests
                                     // wait for each other.
                                     slowFirst = calls[0] == 0;
                                 });
    // The stalled request must have reached the server before the others start, otherwise they
    // might simply overtake it without running beside it.
    ASSERT_TRUE(m_server.waitForRequests(1, 10000));
    for (int n = 0; n < count; ++n) {
        m_service.PostServiceRequest(context(), m_server.url(QStringLiteral("/r%1").arg(n)), {}, &m_owner,
                                     [&calls, n](const ServiceReply& reply) {
                                         ++calls[static_cast<size_t>(n)];
                                         EXPECT_EQ(reply.body, "0:" + QByteArray::number(n));
                                     });
    }
    // Counts the slots that hold exactly 1, so a request completed twice fails here just as a
    // missing one does.
    EXPECT_TRUE(waitUntil([&] { return std::count(calls.begin(), calls.begin() + count, 1) == count; }));
    EXPECT_EQ(calls[count], 0) << "the stalled request completed before its server answered";
    m_server.releaseStalls();
    EXPECT_TRUE(waitUntil([&] { return calls[count] == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), count + 1);
    EXPECT_FALSE(slowFirst);
}

TEST_F(ServiceRequestTest, OwnerDestroyedBeforeTheReplyDropsTheHandler)
{
    m_server.setRoute("/slow", TestHttpServer::Route::faulty(TestHttpServer::Fault::Stall));
    m_server.setRoute("/after", TestHttpServer::Route::ok("0:after"));
    bool called = false;
    {
        // The handler is tied to this object, which dies at the closing brace while the request is
        // still waiting on the server.
        QObject shortLived;
        m_service.PostServiceRequest(context(), m_server.url(QStringLiteral("/slow")), {}, &shortLived,
                                     [&](const ServiceReply&) { called = true; });
        ASSERT_TRUE(m_server.waitForRequests(1, 10000));
    }
    m_server.releaseStalls();
    // A full request through the same client gives the released reply time to arrive, so a handler
    // that was wrongly kept would have run by the check below.
    EXPECT_TRUE(CheckRequestDone(post(m_server.url(QStringLiteral("/after")))).ok);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(ServiceRequestTest, HandlerMayDestroyItsOwner)
{
    m_server.setRoute("/x", TestHttpServer::Route::ok("0:x"));
    // On the heap because the handler deletes it. The client has to be done with the owner before
    // it calls the handler; the extra round of events afterwards would bring out a later use or a
    // second call.
    auto* owner = new QObject;
    int calls = 0;
    m_service.PostServiceRequest(context(), m_server.url(QStringLiteral("/x")), {}, owner,
                                 [&](const ServiceReply&) {
                                     ++calls;
                                     delete owner;
                                 });
    EXPECT_TRUE(waitUntil([&] { return calls == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(ServiceRequestTest, MissingTokenKeysCompleteThroughTheHandlerWithTheReason)
{
    // Replaced before post() builds its context, so the request is made without keys. It names the
    // running server, whose empty request list then proves that nothing was sent.
    m_keys = TokenKeyTable::missing(QStringLiteral("config.ini 中没有令牌密钥"));
    const ServiceReply reply = post(QStringLiteral("http://127.0.0.1:%1/dll/x").arg(m_server.port()));
    const RequestCheck check = CheckRequestDone(reply);
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.message.contains(QStringLiteral("config.ini 中没有令牌密钥")))
        << check.message.toStdString();
    EXPECT_EQ(reply.errorCode, ServiceErrorNoTokenKeys);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

// A server that takes the request and never answers, or answers without end, must not keep the page
// that asked busy: the request fails after its answer limit, or at the reply cap, like a lost
// connection, and the client can still be closed at once while such a request runs.
TEST_F(ServiceRequestTest, SilentOrEndlessServerFailsTheRequestWithinItsLimits)
{
    m_server.setRoute("/silent", TestHttpServer::Route::faulty(TestHttpServer::Fault::Stall));
    m_server.setRoute("/huge", TestHttpServer::Route::ok(QByteArray(4096, 'x')));
    // This body has no announced length and ends when the connection closes, so the cap has to be
    // applied to the bytes as they arrive.
    m_server.setRoute("/huge-unsized", TestHttpServer::Route::faulty(TestHttpServer::Fault::CloseDelimited,
                                                                     QByteArray(4096, 'x')));
    // The two status characters and 1022 more make exactly 1024 bytes: a reply as large as the cap
    // is still accepted.
    m_server.setRoute("/fits", TestHttpServer::Route::ok("0:" + QByteArray(1022, 'x')));
    CurlServiceClient bounded(TransferPolicy::serviceRequest().withLimits(
        {.connectSeconds = 1, .totalSeconds = 1, .maxBytes = 1024}));

    struct Case
    {
        const char* path;
        QString reason;
    };
    const Case cases[] = {
        {"/silent", ServiceNoAnswerText()},
        {"/huge", ServiceReplyTooLargeText()},
        {"/huge-unsized", ServiceReplyTooLargeText()},
    };
    for (const Case& c : cases) {
        std::optional<ServiceReply> got;
        bounded.PostServiceRequest(context(), m_server.url(QString::fromLatin1(c.path)), {}, &m_owner,
                                   [&](const ServiceReply& reply) { got = reply; });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); })) << c.path;
        const RequestCheck check = CheckRequestDone(*got);
        EXPECT_FALSE(check.ok) << c.path;
        EXPECT_NE(got->errorCode, 0) << c.path;
        EXPECT_TRUE(got->requestSent) << c.path;
        EXPECT_TRUE(check.message.contains(QStringLiteral("错误信息:") + c.reason))
            << check.message.toStdString();
    }
    std::optional<ServiceReply> fits;
    bounded.PostServiceRequest(context(), m_server.url(QStringLiteral("/fits")), {}, &m_owner,
                               [&](const ServiceReply& reply) { fits = reply; });
    ASSERT_TRUE(waitUntil([&] { return fits.has_value(); }));
    EXPECT_TRUE(CheckRequestDone(*fits).ok);
    EXPECT_EQ(fits->body.size(), 1024);

    // The server has already seen the requests above, so the one from the waiting client is
    // recognised by the count going up by one.
    const int before = static_cast<int>(m_server.requests().size());
    QElapsedTimer closing;
    {
        // This client has the default limits, not the one-second ones, so a quick close cannot be
        // explained by the request running out of time.
        CurlServiceClient waiting;
        waiting.PostServiceRequest(
            context(), m_server.url(QStringLiteral("/silent")), {}, &m_owner,
            [](const ServiceReply&) { ADD_FAILURE() << "completed after the client went"; });
        ASSERT_TRUE(m_server.waitForRequests(before + 1, 10000));
        // Started as the last step of the block, so the elapsed time covers the client's
        // destructor and little else.
        closing.start();
    }
    EXPECT_LT(closing.elapsed(), 3000) << "closing waited for the silent server";
    QCoreApplication::processEvents();
}

// Success needs status 0, a colon and at least one character after it: "0: " passes and leaves the
// space, while "0:" fails and stays as it was. Another status followed by text fails too but is
// still cut off, so "1:密码错误" leaves the message to show.
TEST(SplitReplyStatus, Cases)
{
    struct Case
    {
        QString in;
        bool ok;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("0: "), true, QStringLiteral(" ")},
        {QStringLiteral("0:"), false, QStringLiteral("0:")},
        {QStringLiteral("1:密码错误"), false, QStringLiteral("密码错误")},
        {QStringLiteral("ab"), false, QStringLiteral("ab")},
        {QString(), false, QString()},
        {QStringLiteral("x:err"), false, QStringLiteral("err")},
        {QStringLiteral("0:payload"), true, QStringLiteral("payload")},
    };
    for (const Case& c : cases) {
        // Works on a copy because SplitReplyStatus changes the text it is given.
        QString text = c.in;
        EXPECT_EQ(SplitReplyStatus(text), c.ok) << c.in.toStdString();
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

// The text has five digits for seconds below ten and six otherwise: 09:05:09 gives 09059, one
// second later 090510. Padding the seconds would change both the time field and the sealed cookie.
TEST(ServiceTimeText, HoursAndMinutesPaddedSecondsNot)
{
    EXPECT_EQ(ServiceTimeText(QTime(9, 5, 7)), "09057");
    EXPECT_EQ(ServiceTimeText(QTime(9, 5, 9)), "09059");
    EXPECT_EQ(ServiceTimeText(QTime(9, 5, 10)), "090510");
    EXPECT_EQ(ServiceTimeText(QTime(9, 5, 37)), "090537");
    EXPECT_EQ(ServiceTimeText(QTime(0, 0, 0)), "00000");
    EXPECT_EQ(ServiceTimeText(QTime(23, 59, 59)), "235959");
}

} // namespace
} // namespace morlix::test
