#include "store/AccountStore.h"

#include "store/PasswordHash.h"

#include <QDateTime>
#include <QSqlRecord>

namespace morlix::server {

namespace {

// Account keys are "<game>X<digital id>" and the client reads the digital id as a 32-bit number.
constexpr qint64 firstDigitalId = 100001;
constexpr int maxNameLength = 32;

const QString accountColumns =
    QStringLiteral("id, name, nick_name, vip, digital_id, team_id, blacklisted, tracking, expert");

Account accountFrom(const SqlRows& query)
{
    Account a;
    a.id = query.value(0).toLongLong();
    a.name = query.value(1).toString();
    a.nickName = query.value(2).toString();
    a.vip = query.value(3).toBool();
    a.digitalId = query.value(4).toLongLong();
    a.teamId = query.value(5).toInt();
    a.blacklisted = query.value(6).toBool();
    a.tracking = query.value(7).toBool();
    a.expert = query.value(8).toBool();
    return a;
}

QString columnOf(AccountStore::Flag flag)
{
    switch (flag) {
    case AccountStore::Flag::Blacklisted:
        return QStringLiteral("blacklisted");
    case AccountStore::Flag::Tracking:
        return QStringLiteral("tracking");
    case AccountStore::Flag::Expert:
        return QStringLiteral("expert");
    }
    return {};
}

Status checkName(const QString& name)
{
    if (name.isEmpty() || name.size() > maxNameLength)
        return Status::failure(
            QStringLiteral("The account name must have 1 to %1 characters").arg(maxNameLength));
    for (QChar c : name) {
        if (c.unicode() <= 32 || c == u',' || c == u'|' || c == u';' || c == u'&' || c == u'=' || c == u'%' ||
            c == u'+')
            return Status::failure(
                QStringLiteral("The account name may not hold blanks or any of , | ; & = %% +"));
    }
    return Status::success();
}

} // namespace

Result<Account> AccountStore::create(const QString& name, const QByteArray& password, bool vip,
                                     const QString& nickName)
{
    if (Status s = checkName(name); !s)
        return Result<Account>::failure(s.error());
    if (password.trimmed() != password || password.isEmpty())
        return Result<Account>::failure(
            QStringLiteral("The password must not be empty or begin or end with a blank"));
    if (findByName(name))
        return Result<Account>::failure(QStringLiteral("The account %1 exists already").arg(name));
    const Result<SqlRows*> next = m_sql.run(
        QStringLiteral("SELECT COALESCE(MAX(digital_id), ?) + 1 FROM accounts"), {firstDigitalId - 1});
    if (!next)
        return Result<Account>::failure(next.error());
    (*next)->next();
    const qint64 digitalId = (*next)->value(0).toLongLong();
    (*next)->finish();
    const PasswordHash hash = PasswordHash::make(password);
    const Status inserted = m_sql.exec(
        QStringLiteral(
            "INSERT INTO accounts (name, nick_name, salt, hash, iterations, vip, digital_id, created_at) "
            "VALUES (?, COALESCE(?, ''), ?, ?, ?, ?, ?, ?)"),
        {name, nickName, binaryValue(hash.salt), binaryValue(hash.hash), hash.iterations, vip ? 1 : 0,
         digitalId, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    if (!inserted)
        return Result<Account>::failure(inserted.error());
    std::optional<Account> account = findByName(name);
    if (!account)
        return Result<Account>::failure(QStringLiteral("The new account cannot be read back"));
    return *account;
}

Status AccountStore::setPassword(const QString& name, const QByteArray& password)
{
    if (password.trimmed() != password || password.isEmpty())
        return Status::failure(QStringLiteral("The password must not be empty or begin or end with a blank"));
    if (!findByName(name))
        return Status::failure(QStringLiteral("No account named %1").arg(name));
    const PasswordHash hash = PasswordHash::make(password);
    return m_sql.exec(QStringLiteral("UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE name = ?"),
                      {binaryValue(hash.salt), binaryValue(hash.hash), hash.iterations, name});
}

Status AccountStore::setFlag(const QString& name, Flag flag, bool on)
{
    if (!findByName(name))
        return Status::failure(QStringLiteral("No account named %1").arg(name));
    return m_sql.exec(QStringLiteral("UPDATE accounts SET %1 = ? WHERE name = ?").arg(columnOf(flag)),
                      {on ? 1 : 0, name});
}

Result<Account> AccountStore::verify(const QString& name, const QByteArray& password) const
{
    const QString refusal = QStringLiteral("用户名或密码错误！");
    const Result<SqlRows*> found =
        m_sql.run(QStringLiteral("SELECT salt, hash, iterations FROM accounts WHERE name = ?"), {name});
    if (!found)
        return Result<Account>::failure(found.error());
    SqlRows& query = **found;
    if (!query.next()) {
        query.finish();
        // The same work as for a wrong password, so that the time taken does not tell which names exist.
        static const PasswordHash decoy = PasswordHash::make(QByteArrayLiteral("decoy"));
        static_cast<void>(decoy.matches(password));
        return Result<Account>::failure(refusal);
    }
    const PasswordHash stored{query.value(0).toByteArray(), query.value(1).toByteArray(),
                              query.value(2).toInt()};
    query.finish();
    if (!stored.matches(password))
        return Result<Account>::failure(refusal);
    std::optional<Account> account = findByName(name);
    if (!account)
        return Result<Account>::failure(refusal);
    return *account;
}

std::optional<Account> AccountStore::findByName(const QString& name) const
{
    return findBy(QStringLiteral("name"), name);
}

std::optional<Account> AccountStore::findByDigitalId(qint64 digitalId) const
{
    return findBy(QStringLiteral("digital_id"), digitalId);
}

std::optional<Account> AccountStore::findById(qint64 id) const
{
    return findBy(QStringLiteral("id"), id);
}

QList<Account> AccountStore::experts() const
{
    QList<Account> found;
    const Result<SqlRows*> run = m_sql.run(
        QStringLiteral("SELECT %1 FROM accounts WHERE expert = 1 ORDER BY id").arg(accountColumns), {});
    if (!run)
        return found;
    SqlRows& query = **run;
    while (query.next())
        found.append(accountFrom(query));
    query.finish();
    return found;
}

int AccountStore::count() const
{
    const Result<SqlRows*> found = m_sql.run(QStringLiteral("SELECT COUNT(*) FROM accounts"), {});
    if (!found)
        return 0;
    SqlRows& query = **found;
    const int count = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return count;
}

std::optional<Account> AccountStore::findBy(const QString& column, const QVariant& value) const
{
    const Result<SqlRows*> found = m_sql.run(
        QStringLiteral("SELECT %1 FROM accounts WHERE %2 = ?").arg(accountColumns, column), {value});
    if (!found)
        return std::nullopt;
    SqlRows& query = **found;
    std::optional<Account> account;
    if (query.next())
        account = accountFrom(query);
    query.finish();
    return account;
}

} // namespace morlix::server
