/*
 * Holds the login window's decisions as plain functions without widgets or stored state, so the
 * same arguments give the same answer. The window checks the input, posts the login fields, splits
 * the reply and builds the account key from it. That key then serves as the user id of the profile
 * request.
 */
#include "startup/LoginFlow.h"

namespace morlix {

LoginStateView loginStateView(LoginState state)
{
    switch (state) {
    case LoginState::LoggingIn:
    case LoginState::LoadingProfile:
    case LoginState::Done:
        return {false, true};
    // Cancelled looks like Idle here, yet canStartLogin refuses it, so the enabled buttons alone
    // do not permit a sign-in.
    case LoginState::Idle:
    case LoginState::Cancelled:
        break;
    }
    return {true, false};
}

bool canStartLogin(LoginState state)
{
    return state == LoginState::Idle;
}

// The tests run in the order of the controls and the first failure decides: with nothing chosen or
// typed the answer is NoServer.
LoginInputCheck checkLoginInput(bool serverSelected, const QString& userName, const QString& password)
{
    if (!serverSelected)
        return LoginInputCheck::NoServer;
    if (userName.isEmpty())
        return LoginInputCheck::NoUserName;
    if (password.isEmpty())
        return LoginInputCheck::NoPassword;
    return LoginInputCheck::Ok;
}

QString loginInputMessage(LoginInputCheck check)
{
    switch (check) {
    case LoginInputCheck::NoServer:
        return QStringLiteral("请选择一个服务器！");
    case LoginInputCheck::NoUserName:
        return QStringLiteral("请输入用户名！");
    case LoginInputCheck::NoPassword:
        return QStringLiteral("请输入用户密码！");
    case LoginInputCheck::Ok:
        break;
    }
    return {};
}

FormFields loginRequestFields(const QString& userId, const QString& passwordToken, int webId, bool prize)
{
    FormFields fields{{QStringLiteral("userid"), userId},
                      {QStringLiteral("pass"), passwordToken},
                      {QStringLiteral("webid"), QString::number(webId)}};
    if (prize)
        fields.append({QStringLiteral("vip"), QStringLiteral("1")});
    return fields;
}

FormFields profileRequestFields(const QString& userId)
{
    return {{QStringLiteral("userid"), userId}, {QStringLiteral("login"), QStringLiteral("1")}};
}

LoginReply splitLoginReply(const QString& replyText)
{
    return readReplyText(replyText);
}

QString accountKey(qint32 currentGameId, qint64 digitalId)
{
    // Game 12 with digital id 3456 gives "12X3456".
    return QString::number(currentGameId) + u'X' + QString::number(digitalId);
}

QString onlineCountCaption(const QString& serverName, int count)
{
    return serverName + QStringLiteral("：在线") + QString::number(count) + QStringLiteral("人");
}

} // namespace morlix
