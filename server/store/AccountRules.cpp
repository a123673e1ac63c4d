#include "store/AccountRules.h"

namespace morlix::server {

QString disabledAccountText()
{
    return QStringLiteral("该帐号已被停用，请与比赛管理员联系。");
}

QString accountNameProblem(const QString& name)
{
    if (name.isEmpty() || name.size() > maxAccountNameLength)
        return QStringLiteral("The account name must have 1 to %1 characters").arg(maxAccountNameLength);
    // These characters separate fields of the wire formats and the forms.
    for (QChar c : name) {
        if (c.unicode() <= 32 || c == u',' || c == u'|' || c == u';' || c == u'&' || c == u'=' || c == u'%' ||
            c == u'+')
            return QStringLiteral("The account name may not hold blanks or any of , | ; & = % +");
    }
    return {};
}

QString passwordProblem(const QByteArray& password)
{
    // The client's token cipher drops blanks at either end.
    if (password.trimmed() != password || password.isEmpty())
        return QStringLiteral("The password must not be empty or begin or end with a blank");
    if (password.size() > maxPasswordBytes)
        return QStringLiteral("The password may have at most %1 bytes").arg(maxPasswordBytes);
    return {};
}

} // namespace morlix::server
