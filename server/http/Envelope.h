#pragma once

#include <QByteArray>
#include <QString>

namespace morlix::server {

// Replies of the application endpoints: "0:" and the payload, or "1:" and a message for the user,
// both in GBK.
inline QByteArray successReply(const QByteArray& payload)
{
    return QByteArrayLiteral("0:") + payload;
}

QByteArray refusalReply(const QString& message);

} // namespace morlix::server
