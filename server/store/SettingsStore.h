#pragma once

#include "common/Result.h"
#include "store/PreparedQueries.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

namespace morlix::server {

// Small named values of the data folder: the token keys and the clock offset of test runs.
class SettingsStore
{
public:
    explicit SettingsStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    std::optional<QString> value(const QString& key) const;
    [[nodiscard]] Status setValue(const QString& key, const QString& value);

    // The ten token keys; drawn at random the first time and kept for the life of the data folder.
    [[nodiscard]] Result<std::array<QByteArray, 10>> tokenKeys();

    // The community site's sign secret (32 hexadecimal digits); drawn at random the first time and
    // kept for the life of the data folder.
    [[nodiscard]] Result<QByteArray> signSecret();

    // Milliseconds added to the system clock (admin "set-clock"); 0 when never set, nothing when the
    // database cannot be read.
    std::optional<qint64> clockOffsetMs() const;
    [[nodiscard]] Status setClockOffsetMs(qint64 offset);

private:
    // The value of `key`, nothing when it is not set; a failure when the database cannot be read.
    Result<std::optional<QString>> stored(const QString& key) const;

    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
