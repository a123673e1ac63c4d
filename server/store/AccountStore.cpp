/*
 * Opens accounts, checks and changes their passwords, sets their flags and looks them up, all
 * through the shared SQL runner m_sql. Passwords are stored only as salt, hash and iteration
 * count. Full account rows are selected with one column list and turned into an Account by one
 * function. Each reader copies what it needs out of the rows and finishes the query before another
 * statement runs.
 */
#include "store/AccountStore.h"

#include "store/AccountRules.h"

namespace morlix::server {

namespace {

// Account keys are "<game>X<digital id>" and the client reads the digital id as a 32-bit number.
constexpr qint64 firstDigitalId = 100001;

// accountFrom() reads these by position, so the order here and the indexes there must change
// together.
const QString accountColumns =
    QStringLiteral("id, name, nick_name, vip, digital_id, team_id, blacklisted, tracking, expert, disabled");

// The query must already stand on a row, so callers go through next() first.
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
    a.disabled = query.value(9).toBool();
    return a;
}

// A column name cannot be bound as an SQL parameter, so setFlag() puts it into the statement text;
// it comes only from these fixed literals.
QString columnOf(AccountStore::Flag flag)
{
    switch (flag) {
    case AccountStore::Flag::Blacklisted:
        return QStringLiteral("blacklisted");
    case AccountStore::Flag::Tracking:
        return QStringLiteral("tracking");
    case AccountStore::Flag::Expert:
        return QStringLiteral("expert");
    case AccountStore::Flag::Disabled:
        return QStringLiteral("disabled");
    }
    return {};
}

} // namespace

// Checks the name and password rules and whether the name is free, then leaves the insert to
// createHashed(), which applies none of these checks itself.
Result<Account> AccountStore::create(const QString& name, const QByteArray& password, bool vip,
                                     const QString& nickName)
{
    if (const QString problem = accountNameProblem(name); !problem.isEmpty())
        return Result<Account>::failure(problem);
    if (const QString problem = passwordProblem(password); !problem.isEmpty())
        return Result<Account>::failure(problem);
    if (findByName(name))
        return Result<Account>::failure(QStringLiteral("The account %1 exists already").arg(name));
    return createHashed(name, PasswordHash::make(password), vip, nickName);
}

Result<Account> AccountStore::createHashed(const QString& name, const PasswordHash& hash, bool vip,
                                           const QString& nickName)
{
    // The next digital id is the highest one plus 1. An empty table has no maximum, so COALESCE
    // supplies 100000 and the first account gets 100001; with 100007 as the highest, the next is
    // 100008. An aggregate query yields a row even then, so next() needs no check.
    const Result<SqlRows*> next = m_sql.run(
        QStringLiteral("SELECT COALESCE(MAX(digital_id), ?) + 1 FROM accounts"), {firstDigitalId - 1});
    if (!next)
        return Result<Account>::failure(next.error());
    (*next)->next();
    const qint64 digitalId = (*next)->value(0).toLongLong();
    (*next)->finish();
    // A null nickname would be bound as NULL; COALESCE stores empty text instead. The creation
    // time is written as UTC in ISO form, the form listing() parses.
    const Status inserted = m_sql.exec(
        QStringLiteral(
            "INSERT INTO accounts (name, nick_name, salt, hash, iterations, vip, digital_id, created_at) "
            "VALUES (?, COALESCE(?, ''), ?, ?, ?, ?, ?, ?)"),
        {name, nickName, binaryValue(hash.salt), binaryValue(hash.hash), hash.iterations, vip ? 1 : 0,
         digitalId, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    if (!inserted)
        return Result<Account>::failure(inserted.error());
    // Reading the row back supplies what the insert did not set, such as the id and the flags.
    std::optional<Account> account = findByName(name);
    if (!account)
        return Result<Account>::failure(QStringLiteral("The new account cannot be read back"));
    return *account;
}

// An UPDATE that matches no row is no error in SQL, so the name is looked up first to report an
// unknown account. Salt, hash and iterations are replaced together, because a hash can be checked
// only with the values it was made with.
Status AccountStore::setPassword(const QString& name, const QByteArray& password)
{
    if (const QString problem = passwordProblem(password); !problem.isEmpty())
        return Status::failure(problem);
    if (!findByName(name))
        return Status::failure(QStringLiteral("No account named %1").arg(name));
    const PasswordHash hash = PasswordHash::make(password);
    return m_sql.exec(QStringLiteral("UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE name = ?"),
                      {binaryValue(hash.salt), binaryValue(hash.hash), hash.iterations, name});
}

// Takes no password, so the password rules do not apply, and does not check that the id exists.
Status AccountStore::setUnknownPassword(qint64 accountId)
{
    const PasswordHash hash = PasswordHash::unknown();
    return m_sql.exec(QStringLiteral("UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE id = ?"),
                      {binaryValue(hash.salt), binaryValue(hash.hash), hash.iterations, accountId});
}

Status AccountStore::setFlag(const QString& name, Flag flag, bool on)
{
    if (!findByName(name))
        return Status::failure(QStringLiteral("No account named %1").arg(name));
    return m_sql.exec(QStringLiteral("UPDATE accounts SET %1 = ? WHERE name = ?").arg(columnOf(flag)),
                      {on ? 1 : 0, name});
}

// An unknown name and a wrong password give the same refusal, while a database error is passed on
// as itself. A disabled account still verifies: its flag is in the returned Account, and the
// caller must look at it.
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
    // The values are copied out before finish() ends the query; the lookup by name below runs a
    // statement of its own.
    const PasswordHash stored{query.value(0).toByteArray(), query.value(1).toByteArray(),
                              query.value(2).toInt()};
    query.finish();
    if (!stored.matches(password))
        return Result<Account>::failure(refusal);
    // The first query fetched only the hash columns. If the row is gone by now, the answer is the
    // ordinary refusal.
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

// A failed query gives an empty list, the same as having no experts; listing() and disabledIds()
// report the error instead.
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

// The LEFT JOIN keeps accounts without a session row.
Result<QList<AccountListing>> AccountStore::listing() const
{
    const Result<SqlRows*> run = m_sql.run(
        QStringLiteral("SELECT a.name, a.nick_name, a.vip, a.created_at, s.signed_in_ms, a.disabled"
                       " FROM accounts a LEFT JOIN sessions s ON s.account_id = a.id ORDER BY a.id"),
        {});
    if (!run)
        return Result<QList<AccountListing>>::failure(run.error());
    SqlRows& query = **run;
    QList<AccountListing> found;
    while (query.next()) {
        AccountListing row;
        row.name = query.value(0).toString();
        row.nickName = query.value(1).toString();
        row.vip = query.value(2).toBool();
        row.created = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
        // NULL means no session was found; signedIn then keeps its default instead of becoming the
        // epoch, which toLongLong() would give as 0.
        if (const QVariant signedIn = query.value(4); !signedIn.isNull())
            row.signedIn = QDateTime::fromMSecsSinceEpoch(signedIn.toLongLong());
        row.disabled = query.value(5).toBool();
        found.append(row);
    }
    query.finish();
    return found;
}

// Returns a Result so that a failed read cannot be mistaken for nobody being disabled.
Result<QList<qint64>> AccountStore::disabledIds() const
{
    const Result<SqlRows*> run = m_sql.run(QStringLiteral("SELECT id FROM accounts WHERE disabled = 1"), {});
    if (!run)
        return Result<QList<qint64>>::failure(run.error());
    SqlRows& query = **run;
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    query.finish();
    return ids;
}

// Stricter than verify(): a correct password of a disabled account gives false, and so does a
// database error.
bool AccountStore::signsInWith(const QString& name, const QByteArray& password) const
{
    const Result<Account> account = verify(name, password);
    return account && !account->disabled;
}

// Gives 0 when the query fails as well as when there are no accounts.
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

// The column goes into the statement text, so it must be a fixed name, as the three public finders
// pass; the value is bound. No match and a failed query both give nullopt, and callers cannot tell
// them apart.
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
