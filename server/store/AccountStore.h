#pragma once

#include "common/Result.h"
#include "store/PasswordHash.h"
#include "store/PreparedQueries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace morlix::server {

struct Account
{
    qint64 id = 0;
    QString name;
    QString nickName;
    bool vip = false;
    qint64 digitalId = 0;
    int teamId = 1;
    bool blacklisted = false;
    bool tracking = false;
    bool expert = false;
    // Disabled by an operator: it can neither sign in nor act, and its tracking link is closed.
    bool disabled = false;
};

// An account as the operator's list shows it.
struct AccountListing
{
    QString name;
    QString nickName;
    bool vip = false;
    QDateTime created;                 // UTC
    std::optional<QDateTime> signedIn; // the latest password sign-in, by the server's clock
    bool disabled = false;
};

// Contestants, their passwords and their flags. Read on every request, so that changes made by the
// admin command reach the running server at once.
class AccountStore
{
public:
    explicit AccountStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    enum class Flag { Blacklisted, Tracking, Expert, Disabled };

    // `password` is the GBK bytes the client sends; names are unique.
    [[nodiscard]] Result<Account> create(const QString& name, const QByteArray& password, bool vip,
                                         const QString& nickName = {});
    // The same with the password hashed already (by the caller, outside any transaction: hashing is
    // slow on purpose). The name's rules are the caller's to check.
    [[nodiscard]] Result<Account> createHashed(const QString& name, const PasswordHash& hash, bool vip,
                                               const QString& nickName);
    [[nodiscard]] Status setPassword(const QString& name, const QByteArray& password);
    // A long random password that is shown to nobody: the account can no longer be signed in to.
    [[nodiscard]] Status setUnknownPassword(qint64 accountId);
    [[nodiscard]] Status setFlag(const QString& name, Flag flag, bool on);

    // The account when the password is right; the same refusal for an unknown name and a wrong password.
    [[nodiscard]] Result<Account> verify(const QString& name, const QByteArray& password) const;

    std::optional<Account> findByName(const QString& name) const;
    std::optional<Account> findByDigitalId(qint64 digitalId) const;
    std::optional<Account> findById(qint64 id) const;
    // Every account marked as an expert, in the order they were opened.
    QList<Account> experts() const;
    // Every account, in the order they were opened.
    Result<QList<AccountListing>> listing() const;
    // The ids of the disabled accounts (few, from an index).
    Result<QList<qint64>> disabledIds() const;
    // Whether the account exists, is not disabled and signs in with this password.
    bool signsInWith(const QString& name, const QByteArray& password) const;
    int count() const;

private:
    std::optional<Account> findBy(const QString& column, const QVariant& value) const;

    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
