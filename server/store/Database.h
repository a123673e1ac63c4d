#pragma once

#include "common/Result.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace morlix::server {

// The service's SQLite file: one connection per instance, write-ahead logging, foreign keys on, and
// the schema brought to the current version before anyone else touches it.
class Database final
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file and upgrades every table of the service, the market's as well; a file
    // written by a newer server is refused.
    static Result<std::unique_ptr<Database>> open(const QString& path);

    QSqlDatabase handle() const { return m_db; }
    int schemaVersion() const;

    static constexpr int currentSchemaVersion = 5;

private:
    explicit Database(QSqlDatabase db) : m_db(std::move(db)) {}
    Status migrate();

    QSqlDatabase m_db;
};

} // namespace morlix::server
