#pragma once

#include "protocol/FormFields.h"
#include "protocol/ReplyEnvelope.h"

#include <QString>

namespace morlix {

enum class LoginState { Idle, LoggingIn, LoadingProfile, Done, Cancelled };

// How the login window looks in each state.
struct LoginStateView
{
    bool buttonsEnabled = true;
    bool progressVisible = false;
};
LoginStateView loginStateView(LoginState state);
// A sign-in may start only from Idle: a second one sent while a reply is outstanding would reset
// the account key to the typed name after the first reply has set it.
bool canStartLogin(LoginState state);

enum class LoginInputCheck { Ok, NoServer, NoUserName, NoPassword };
// Texts are tested for being empty only; blanks count as text.
LoginInputCheck checkLoginInput(bool serverSelected, const QString& userName, const QString& password);
// The message of a failed check (empty for Ok).
QString loginInputMessage(LoginInputCheck check);

// The fields of "login.dll". `passwordToken` is the token of the typed password; `webId` is that of
// the server chosen in the list, also for the prize contest, which adds "vip=1".
FormFields loginRequestFields(const QString& userId, const QString& passwordToken, int webId, bool prize);
FormFields profileRequestFields(const QString& userId);

// The reply of "login.dll" split at its two-character prefix: a refusal ("1:") is shown with the
// error icon, any other failure with the information icon.
using LoginReply = ReplyEnvelope;
LoginReply splitLoginReply(const QString& replyText);

// The contest account key that replaces the typed name after a successful login reply.
QString accountKey(qint32 currentGameId, qint64 digitalId);

// A server's entry in the server box once its online count is known.
QString onlineCountCaption(const QString& serverName, int count);

} // namespace morlix
