#include "admin/DatabaseBackup.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace morlix::server {

namespace {

using Done = Result<QString>;

// One private SQLite connection, removed with this object.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString& path)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("morlix-backup-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The server may hold the write lock for a moment; a snapshot needs no more than that.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        m_open = db.open();
        m_error = db.lastError().text();
    }
    ~ScopedConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    bool open() const { return m_open; }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // The first column of the first row of `statement`, or an error text.
    Result<QVariant> value(const QString& statement, const QVariantList& bound = {}) const
    {
        QSqlQuery query(db());
        if (!query.prepare(statement))
            return Result<QVariant>::failure(query.lastError().text());
        for (qsizetype i = 0; i < bound.size(); ++i)
            query.bindValue(int(i), bound[i]);
        if (!query.exec())
            return Result<QVariant>::failure(query.lastError().text());
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

Status syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return Status::failure(QStringLiteral("Cannot open %1 to sync it").arg(path));
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced ? Status::success() : Status::failure(QStringLiteral("Cannot sync %1").arg(path));
}

// The copy must open as a contest database of the source's schema and pass SQLite's full check. It
// is made an ordinary rollback-journal file, so that it is one file to keep; a server started on it
// turns write-ahead logging back on.
Status checkCopy(const QString& path, int schemaVersion)
{
    const ScopedConnection copy(path);
    if (!copy.open())
        return Status::failure(QStringLiteral("The copy does not open: %1").arg(copy.error()));
    if (Result<QVariant> mode = copy.value(QStringLiteral("PRAGMA journal_mode=DELETE")); !mode)
        return Status::failure(QStringLiteral("The copy does not open: %1").arg(mode.error()));
    const Result<QVariant> integrity = copy.value(QStringLiteral("PRAGMA integrity_check"));
    if (!integrity || integrity->toString() != QStringLiteral("ok"))
        return Status::failure(QStringLiteral("The copy fails SQLite's integrity check: %1")
                                   .arg(integrity ? integrity->toString() : integrity.error()));
    const Result<QVariant> version = copy.value(QStringLiteral("PRAGMA user_version"));
    if (!version || version->toInt() != schemaVersion)
        return Status::failure(QStringLiteral("The copy has schema %1, the database %2")
                                   .arg(version ? version->toString() : version.error())
                                   .arg(schemaVersion));
    return Status::success();
}

} // namespace

Result<QString> backupDatabase(const DatabaseLocation& location, const QString& file)
{
    if (location.isPostgres())
        return Done::failure(
            QStringLiteral("The database %1 is on PostgreSQL: back it up with pg_dump, for example\n"
                           "  pg_dump --format=custom --file=%2 --host=%3 --port=%4%5 %6\n"
                           "(docs/operations.md, \"Backup, restore and upgrade\")")
                .arg(location.displayText(), file, location.host)
                .arg(location.port)
                .arg(location.user.isEmpty() ? QString() : QStringLiteral(" --username=") + location.user,
                     location.databaseName));

    const QFileInfo target(file);
    if (file.isEmpty() || target.exists() || target.isSymLink())
        return Done::failure(
            QStringLiteral("%1 already exists; name a new file (a backup never replaces one)").arg(file));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return Done::failure(QStringLiteral("The folder %1 does not exist").arg(folder.path()));
    if (!QFileInfo::exists(location.path))
        return Done::failure(QStringLiteral("There is no database at %1").arg(location.path));

    // Owner-only, like the data folder: the copy holds password hashes and the service's keys.
    QTemporaryFile copy(folder.filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!copy.open())
        return Done::failure(
            QStringLiteral("Cannot create a file in %1: %2").arg(folder.path(), copy.errorString()));
    copy.close();

    int schemaVersion = 0;
    {
        const ScopedConnection source(location.path);
        if (!source.open())
            return Done::failure(
                QStringLiteral("Cannot open the database %1: %2").arg(location.path, source.error()));
        const Result<QVariant> version = source.value(QStringLiteral("PRAGMA user_version"));
        schemaVersion = version ? version->toInt() : 0;
        if (schemaVersion <= 0)
            return Done::failure(QStringLiteral("%1 is not a contest database").arg(location.path));
        // One read transaction: the copy holds every commit made before it began, and none after.
        // The file's name is bound, so no character of it can change the statement.
        if (Result<QVariant> copied = source.value(QStringLiteral("VACUUM INTO ?"), {copy.fileName()});
            !copied)
            return Done::failure(QStringLiteral("The copy failed: %1").arg(copied.error()));
    }
    if (Status checked = checkCopy(copy.fileName(), schemaVersion); !checked)
        return Done::failure(checked.error());
    // SQLite does not sync what VACUUM INTO writes: a crash right after the rename could otherwise
    // leave a damaged file under FILE's name.
    if (Status synced = syncPath(copy.fileName(), O_RDONLY); !synced)
        return Done::failure(synced.error());
    // Fails, rather than replaces, when FILE appeared in the meantime. The copy's own name is removed
    // by hand from here on, since after a rename the object would remove the file under its new name.
    const QString partName = copy.fileName();
    copy.setAutoRemove(false);
    if (!QFile::rename(partName, target.absoluteFilePath())) {
        QFile::remove(partName);
        return Done::failure(QStringLiteral("Cannot name the copy %1").arg(file));
    }
    if (Status synced = syncPath(folder.path(), O_RDONLY | O_DIRECTORY); !synced)
        return Done::failure(synced.error());
    return QStringLiteral("Backup of %1 written to %2 (schema %3, integrity checked)")
        .arg(location.path, target.absoluteFilePath())
        .arg(schemaVersion);
}

} // namespace morlix::server
