#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace morlix {

// Every reply of an application endpoint is GBK text behind a two-character status prefix: "0:" and
// the endpoint's payload, or "1:" and a message for the user. A client reads any other prefix as a
// failure too, and a reply too short to hold a prefix and text as a failure whose message is all of
// it.

[[nodiscard]] QByteArray successReply(QByteArrayView payload);
[[nodiscard]] QByteArray refusalReply(const QString& message);

struct ReplyEnvelope
{
    enum class Kind {
        Success, // "0:"
        Refused, // "1:"
        Other    // any other prefix, or a reply of two characters or fewer
    };
    Kind kind = Kind::Other;
    // The payload on success; otherwise the message to show.
    QString text;

    bool ok() const { return kind == Kind::Success; }
};

// Reads the decoded text of a reply. The prefix is counted in characters, so a reply that starts with
// a double-byte character loses that character with the one behind it.
[[nodiscard]] ReplyEnvelope readReplyText(const QString& text);
[[nodiscard]] ReplyEnvelope readReplyEnvelope(QByteArrayView gbkBody);

} // namespace morlix
