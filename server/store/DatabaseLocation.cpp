/*
 * Turns the text of a database address into a DatabaseLocation and back. parse takes the sqlite:
 * form first and keeps the rest of the text unchanged as the path; anything else goes through the
 * password check, a strict URL parse and a check of the single fields, in that order. displayText
 * writes the fields out again, port included.
 */
#include "store/DatabaseLocation.h"

#include <QUrl>

namespace morlix::server {

namespace {

const QString usage = QStringLiteral("--database needs postgresql://USER@HOST:PORT/DBNAME or sqlite:PATH");

} // namespace

DatabaseLocation DatabaseLocation::sqliteFile(const QString& path)
{
    DatabaseLocation location;
    location.path = path;
    return location;
}

Result<DatabaseLocation> DatabaseLocation::parse(const QString& text)
{
    const QString sqlitePrefix = QStringLiteral("sqlite:");
    if (text.startsWith(sqlitePrefix)) {
        const QString path = text.mid(sqlitePrefix.size());
        if (path.isEmpty())
            return Result<DatabaseLocation>::failure(usage + QStringLiteral(" (the SQLite path is empty)"));
        return sqliteFile(path);
    }
    // Checked before anything repeats the text: "USER:PASSWORD@" ahead of the host.
    const QString afterScheme = text.section(QStringLiteral("://"), 1);
    // For ann:pw@db:5432/x the part before the @ holds a colon, so the address is refused; in
    // ann@db:5432/x the colon comes after the @ and passes. With no slash, indexOf gives -1 and
    // left(-1) keeps the whole text.
    const QString authority = afterScheme.left(afterScheme.indexOf(u'/'));
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0 && authority.left(at).contains(u':'))
        return Result<DatabaseLocation>::failure(
            QStringLiteral("The --database address may not hold a password; put it in PGPASSWORD or "
                           "~/.pgpass"));
    const QUrl url(text, QUrl::StrictMode);
    const bool postgres =
        url.scheme() == QStringLiteral("postgresql") || url.scheme() == QStringLiteral("postgres");
    if (!url.isValid() || !postgres)
        return Result<DatabaseLocation>::failure(QStringLiteral("%1, not \"%2\"").arg(usage, text));
    DatabaseLocation location;
    location.kind = Kind::Postgres;
    location.host = url.host();
    location.port = url.port(5432);
    location.user = url.userName();
    location.databaseName = url.path().mid(1);
    // A path such as /a/b gives the name a/b and is refused, and so is a query or a fragment, for
    // which DatabaseLocation has no field.
    if (location.host.isEmpty() || location.databaseName.isEmpty() || location.databaseName.contains(u'/') ||
        url.hasQuery() || url.hasFragment() || location.port <= 0)
        return Result<DatabaseLocation>::failure(QStringLiteral("%1, not \"%2\"").arg(usage, text));
    return location;
}

QString DatabaseLocation::displayText() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    const QString userPart = user.isEmpty() ? QString() : user + u'@';
    // QUrl::host() gives an IPv6 host without its brackets, so ::1 is written as [::1] to keep its
    // colons apart from the port.
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("postgresql://%1%2:%3/%4").arg(userPart, hostPart).arg(port).arg(databaseName);
}

} // namespace morlix::server
