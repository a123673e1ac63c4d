/*
 * Covers the small wrapper around server replies: "0:" before a payload, "1:" before a refusal
 * message in GBK. readReplyEnvelope decodes the body first and then looks at the first two
 * characters, so lengths count in characters, not bytes. A body of at most two characters is kept
 * whole as the message and is not a success, even if it is "0:".
 */
#include "protocol/ReplyEnvelope.h"
#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Kind = ReplyEnvelope::Kind;

TEST(ReplyEnvelope, WrittenReplies)
{
    EXPECT_EQ(successReply("1|2"), QByteArray("0:1|2"));
    EXPECT_EQ(successReply({}), QByteArray("0:"));
    EXPECT_EQ(refusalReply(QStringLiteral("密码错误")), QByteArray("1:\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"));
}

// The last row decodes to 密ab: the prefix taken off is 密a and b is left, where counting bytes
// would have left ab. Its literal is written in two pieces because a and b are hex digits and
// would otherwise be read as part of the \xDC escape.
TEST(ReplyEnvelope, ReadReplies)
{
    const struct
    {
        const char* name;
        QByteArray body;
        Kind kind;
        QString text;
    } cases[] = {
        {"payload", "0:{\"a\":1}", Kind::Success, QStringLiteral("{\"a\":1}")},
        {"a blank is a payload", "0: ", Kind::Success, QStringLiteral(" ")},
        {"refusal in GBK", "1:\xC3\xDC\xC2\xEB", Kind::Refused, QStringLiteral("密码")},
        {"other prefix", "2:\xC3\xDC", Kind::Other, QStringLiteral("密")},
        {"prefix alone is all message", "0:", Kind::Other, QStringLiteral("0:")},
        {"one character", "x", Kind::Other, QStringLiteral("x")},
        {"nothing", "", Kind::Other, QString()},
        {"two characters of four bytes", "\xC3\xDC\xC2\xEB", Kind::Other, QStringLiteral("密码")},
        {"a leading double-byte character counts once",
         "\xC3\xDC"
         "ab",
         Kind::Other, QStringLiteral("b")},
    };
    for (const auto& c : cases) {
        const ReplyEnvelope reply = readReplyEnvelope(c.body);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.text, c.text) << c.name;
        EXPECT_EQ(reply.ok(), c.kind == Kind::Success) << c.name;
    }
}

TEST(ReplyEnvelope, WhatTheServerWritesTheClientReadsBack)
{
    // "0:1:" looks like a prefix itself; only the first two characters of the reply may be taken
    // off, so it must come back whole.
    const QByteArray payloads[] = {"", " ", "1|2|3", toGbk(u"浦发银行,600000"), "0:1:"};
    for (const QByteArray& payload : payloads) {
        const ReplyEnvelope reply = readReplyEnvelope(successReply(payload));
        // A success with nothing behind the prefix reads as a failure: the reply is too short.
        EXPECT_EQ(reply.ok(), !payload.isEmpty()) << payload.constData();
        if (!payload.isEmpty()) {
            EXPECT_EQ(reply.text, fromGbk(payload)) << payload.constData();
        }
    }
    // The message "1:x" is sent as "1:1:x" and must lose just one prefix, and the one-letter
    // message shows that three characters are enough for a refusal.
    const QString messages[] = {QStringLiteral("未知的服务。"), QStringLiteral("a"), QStringLiteral("1:x")};
    for (const QString& message : messages) {
        const ReplyEnvelope reply = readReplyEnvelope(refusalReply(message));
        EXPECT_EQ(reply.kind, Kind::Refused) << message.toStdString();
        EXPECT_EQ(reply.text, message);
    }
}

} // namespace
} // namespace morlix::test
