/*
 * Builds the form fields for the trading panel's account requests and checks whether a profile
 * reply is whole. The funds and holdings requests share one field list that asks for compression.
 */
#include "trading/AccountRequests.h"

#include "common/GbkCodec.h"
#include "protocol/UserInfoRecord.h"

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
    // The record reader works on GBK bytes, so the decoded text is encoded again before its
    // completeness is judged.
    return readProfileRecord(toGbk(body)).complete();
}

} // namespace morlix
