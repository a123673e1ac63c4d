/*
 * Runs one statement and reads its rows, either through SQLite's own interface or through a
 * QSqlQuery; m_query is set only in the second case, and the public methods branch on it. On
 * SQLite, start() binds the values and takes the first step, next() hands out that row and then
 * steps on, and value() reads the current one. A reset ends the run, whether it comes from
 * finish(), from reaching the last row's end or from the next start().
 */
#include "store/SqlRows.h"

#include "store/DatabaseFailure.h"
#include "store/PreparedQueries.h"
#include "store/SqliteConnection.h"

#include <sqlite3.h>

namespace morlix::server {

namespace {

int bindText(sqlite3_stmt* statement, int position, const QString& text)
{
    // A null QString becomes NULL, while an empty one that is not null stays an empty text.
    if (text.isNull())
        return sqlite3_bind_null(statement, position);
    // The length is in bytes: three UTF-16 units make 6. SQLITE_TRANSIENT has SQLite copy the
    // text, which then need not outlive the call.
    return sqlite3_bind_text16(statement, position, text.constData(),
                               static_cast<int>(text.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
}

int bindBytes(sqlite3_stmt* statement, int position, const QByteArray& bytes)
{
    if (bytes.isNull())
        return sqlite3_bind_null(statement, position);
    return sqlite3_bind_blob(statement, position, bytes.constData(), static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT);
}

// As Qt's SQLite driver binds them, so that what is stored reads the same whichever wrote it: byte
// arrays as blobs, whole numbers as integers, other values as their text, and a null text or byte
// array as NULL.
int bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, position);
    case QMetaType::QByteArray:
        return bindBytes(statement, position, *static_cast<const QByteArray*>(value.constData()));
    case QMetaType::QString:
        return bindText(statement, position, *static_cast<const QString*>(value.constData()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    default:
        if (value.metaType() == QMetaType::fromType<SqlBinary>())
            return bindBytes(statement, position, static_cast<const SqlBinary*>(value.constData())->bytes);
        return bindText(statement, position, value.isNull() ? QString() : value.toString());
    }
}

} // namespace

SqlRows::SqlRows(SqliteConnection& connection, sqlite3_stmt* statement)
    : m_connection(&connection), m_statement(statement)
{
}

SqlRows::SqlRows(std::unique_ptr<QSqlQuery> query) : m_query(std::move(query)) {}

SqlRows::~SqlRows()
{
    // Releasing the connection has already finalized its statements, so finalizing this one again
    // would touch freed memory.
    if (m_statement && !m_connection->released())
        m_connection->finalize(m_statement);
}

Status SqlRows::start(std::initializer_list<QVariant> values)
{
    sqlite3_reset(m_statement);
    m_firstRowWaiting = m_onRow = false;
    // SQLite keeps earlier bindings through a reset and reads unbound parameters as NULL, so a
    // wrong count could otherwise run with stale or missing values.
    if (sqlite3_bind_parameter_count(m_statement) != static_cast<int>(values.size()))
        return Status::failure(QStringLiteral("%1 values for %2 parameters")
                                   .arg(values.size())
                                   .arg(sqlite3_bind_parameter_count(m_statement)));
    int position = 1;
    for (const QVariant& value : values) {
        if (bindValue(m_statement, position++, value) != SQLITE_OK)
            return Status::failure(m_connection->lastError());
    }
    // The first step runs here so that errors show at once and a write without result rows is done
    // when start() returns.
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW) {
        m_firstRowWaiting = true;
        return Status::success();
    }
    const QString error = stepped == SQLITE_DONE ? QString() : m_connection->lastError();
    sqlite3_reset(m_statement);
    return stepped == SQLITE_DONE ? Status::success() : Status::failure(error);
}

bool SqlRows::next()
{
    if (m_query)
        return m_query->next();
    // With two rows, start() has already stepped to the first: the first call only uncovers it,
    // the second steps to row two, the third meets the end and returns false.
    if (m_firstRowWaiting) {
        m_firstRowWaiting = false;
        m_onRow = true;
        return true;
    }
    // SQLite would run a finished statement again from its beginning if it were stepped once more.
    if (!m_onRow)
        return false;
    const int stepped = sqlite3_step(m_statement);
    m_onRow = stepped == SQLITE_ROW;
    if (!m_onRow) {
        if (stepped != SQLITE_DONE)
            static_cast<void>(databaseFailure(m_connection->driver(), m_connection->lastError()));
        sqlite3_reset(m_statement);
    }
    return m_onRow;
}

QVariant SqlRows::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    if (!m_onRow || column < 0 || column >= sqlite3_data_count(m_statement))
        return QVariant();
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return QVariant(
            QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        // Asking for the text first has SQLite convert it to UTF-8 where needed, so that the byte
        // count that follows is that of the UTF-8 form.
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(text),
                                          sqlite3_column_bytes(m_statement, column)));
    }
    }
}

void SqlRows::finish()
{
    if (m_query) {
        m_query->finish();
        return;
    }
    m_firstRowWaiting = m_onRow = false;
    sqlite3_reset(m_statement);
}

int SqlRows::numRowsAffected() const
{
    if (m_query)
        return m_query->numRowsAffected();
    // Counts the rows of the connection's latest INSERT, UPDATE or DELETE, whichever statement
    // made it, so read it before another write runs.
    return sqlite3_changes(m_connection->handle());
}

} // namespace morlix::server
