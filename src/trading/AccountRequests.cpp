#include "trading/AccountRequests.h"

#include "common/CommaText.h"

namespace morlix {

namespace {

FormFields compressed(const QString& userId)
{
    return {{QStringLiteral("userid"), userId}, {QStringLiteral("compress"), QStringLiteral("1")}};
}

} // namespace

FormFields userInfoRequestFields(const QString& userId)
{
    return {{QStringLiteral("userid"), userId}, {QStringLiteral("login"), QStringLiteral("0")}};
}

FormFields moneyRequestFields(const QString& userId)
{
    return compressed(userId);
}

FormFields stocksRequestFields(const QString& userId)
{
    return compressed(userId);
}

FormFields entrustRequestFields(const QString& userId, const QString& type)
{
    return {{QStringLiteral("userid"), userId}, {QStringLiteral("type"), type}};
}

FormFields dealRequestFields(const QString& userId)
{
    return {{QStringLiteral("userid"), userId}};
}

bool IsCompleteProfileReply(const QString& body)
{
    QString text = body;
    text.remove(u' ');
    if (text.count(u'|') < 2)
        return false;
    const QStringList contest = splitCommaText(QStringView(text).left(text.indexOf(u'|')));
    return contest.size() >= 4 && !contest.first().isEmpty();
}

} // namespace morlix
