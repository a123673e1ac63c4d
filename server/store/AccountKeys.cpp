/*
 * Resolves an account key to its account and picks the name to show for an account.
 */
#include "store/AccountKeys.h"

#include "Contests.h"

#include <QRegularExpression>

namespace morlix::server {

std::optional<Account> findAccountByKey(const AccountStore& accounts, const QByteArray& key)
{
    // The digit limits keep both numbers within the range of the conversions below.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})X([0-9]{1,10})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(key));
    if (!match.hasMatch())
        return std::nullopt;
    std::optional<Account> account = accounts.findByDigitalId(match.captured(2).toLongLong());
    // For "3X100001" the account with digital id 100001 is returned only if its contest has game
    // id 3.
    if (!account || contestOf(account->vip).gameId != match.captured(1).toInt())
        return std::nullopt;
    return account;
}

QString shownName(const Account& account)
{
    return account.nickName.isEmpty() ? account.name : account.nickName;
}

} // namespace morlix::server
