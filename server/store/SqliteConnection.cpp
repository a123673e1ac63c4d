/*
 * Keeps one object per open SQLite handle, stored as a property of the Qt driver, so that users of
 * a connection who call of() share it. It owns the statements prepared on the handle and finalizes
 * them on release, after which prepare() fails. Transactions run through four fixed statements,
 * and a flag marks a transaction opened for reads that a later one may take over.
 */
#include "store/SqliteConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace morlix::server {

namespace {

// The driver's dynamic property that keeps its connection's SqliteConnection.
constexpr char keptProperty[] = "morlixSqliteConnection";

sqlite3* sqliteHandleOf(const QSqlDriver& driver)
{
    if (!driver.isOpen())
        return nullptr;
    const QVariant handle = driver.handle();
    // The handle of another database's driver has another type name, and of() then returns null.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::shared_ptr<SqliteConnection> keptBy(const QSqlDriver& driver)
{
    return driver.property(keptProperty).value<std::shared_ptr<SqliteConnection>>();
}

bool isBlank(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

SqliteConnection::~SqliteConnection()
{
    releaseStatements();
}

std::shared_ptr<SqliteConnection> SqliteConnection::of(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    sqlite3* handle = driver ? sqliteHandleOf(*driver) : nullptr;
    if (!handle)
        return nullptr;
    std::shared_ptr<SqliteConnection> kept = keptBy(*driver);
    // release() clears the handle, so a connection opened again fails this test and gets a new
    // object.
    if (kept && kept->m_handle == handle)
        return kept;
    if (kept)
        kept->releaseStatements();
    kept = std::make_shared<SqliteConnection>(handle, driver);
    driver->setProperty(keptProperty, QVariant::fromValue(kept));
    return kept;
}

// Call it before the connection is closed: sqlite3_close() refuses while statements are left.
void SqliteConnection::release(const QSqlDatabase& db)
{
    if (const QSqlDriver* driver = db.driver()) {
        if (const std::shared_ptr<SqliteConnection> kept = keptBy(*driver))
            kept->releaseStatements();
    }
}

void SqliteConnection::releaseStatements()
{
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    // These four came from prepare(), so the loop has finalized them too; only the pointers are
    // left to clear.
    m_begin = m_beginReading = m_commit = m_rollback = nullptr;
    m_readsHeld = false;
    m_handle = nullptr;
}

QString SqliteConnection::lastError() const
{
    return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                    : QStringLiteral("the connection is closed");
}

Result<sqlite3_stmt*> SqliteConnection::prepare(const QString& sql)
{
    using Prepared = Result<sqlite3_stmt*>;
    if (!m_handle)
        return Prepared::failure(lastError());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_handle, text.constData(), static_cast<int>(text.size() + 1),
                           SQLITE_PREPARE_PERSISTENT, &statement, &tail) != SQLITE_OK)
        return Prepared::failure(lastError());
    // Blank text gives no statement. "SELECT 1;" leaves a blank tail and passes; "SELECT 1; SELECT
    // 2" leaves the second statement in the tail and is refused.
    if (!statement || (tail && !isBlank(tail))) {
        sqlite3_finalize(statement);
        return Prepared::failure(QStringLiteral("not exactly one statement"));
    }
    m_statements.insert(statement);
    return statement;
}

void SqliteConnection::finalize(sqlite3_stmt* statement)
{
    if (m_statements.erase(statement) > 0)
        sqlite3_finalize(statement);
}

bool SqliteConnection::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

// `statement` is the caller's member, filled on the first run and reused until the statements are
// released.
Status SqliteConnection::runFixed(sqlite3_stmt*& statement, const char* sql)
{
    if (!statement) {
        const Result<sqlite3_stmt*> prepared = prepare(QString::fromLatin1(sql));
        if (!prepared)
            return Status::failure(QStringLiteral("%1 [%2]").arg(prepared.error(), QLatin1String(sql)));
        statement = *prepared;
    }
    const int stepped = sqlite3_step(statement);
    const QString error = stepped == SQLITE_DONE ? QString() : lastError();
    sqlite3_reset(statement);
    if (stepped != SQLITE_DONE)
        return Status::failure(QStringLiteral("%1 [%2]").arg(error, QLatin1String(sql)));
    return Status::success();
}

Status SqliteConnection::begin()
{
    // IMMEDIATE takes the write lock now, so a transaction that reads first cannot fail later when
    // its first write asks for that lock.
    return runFixed(m_begin, "BEGIN IMMEDIATE");
}

Status SqliteConnection::beginReading()
{
    return runFixed(m_beginReading, "BEGIN");
}

Status SqliteConnection::commit()
{
    return runFixed(m_commit, "COMMIT");
}

void SqliteConnection::rollback()
{
    // Some failures (a full disk, an I/O error) end the transaction by themselves.
    if (inTransaction())
        static_cast<void>(runFixed(m_rollback, "ROLLBACK"));
}

// The flag is cleared whatever the answer, so the transaction passes to one caller only: once an
// SqlTransaction has taken it over, the SqlReadScope gets false and leaves the commit alone.
bool SqliteConnection::takeOverReads()
{
    const bool held = m_readsHeld && inTransaction();
    m_readsHeld = false;
    return held;
}

} // namespace morlix::server
