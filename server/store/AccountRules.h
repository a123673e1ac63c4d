#pragma once

#include <QByteArray>
#include <QString>

namespace morlix::server {

// What an account's fields may hold, wherever an account is opened (admin, registration, import).
inline constexpr int maxAccountNameLength = 32;
// The registration form's limit.
inline constexpr int maxNickNameLength = 30;
// Bytes of the GBK password the client sends; far beyond what anyone types.
inline constexpr int maxPasswordBytes = 64;

// The refusal a disabled account gets at sign-in and on every request.
QString disabledAccountText();

// Why the name cannot be an account's name; empty when it can.
QString accountNameProblem(const QString& name);
// Why the password (GBK bytes) cannot be an account's password; empty when it can.
QString passwordProblem(const QByteArray& password);

} // namespace morlix::server
