#pragma once

#include "common/Result.h"
#include "store/PreparedQueries.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace morlix::server {

// One application site: served under "/<path>/" with its own "dll/" and "client/online.asp".
struct Site
{
    int id = 0;
    QString name;
    QString path;
};

class SiteStore
{
public:
    explicit SiteStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    // The prize contest's site: its id is one no listed site uses.
    static constexpr int vipSiteId = 99;
    static QString vipSitePath() { return QStringLiteral("vip"); }

    [[nodiscard]] Status add(const Site& site);
    QList<Site> sites() const;
    std::optional<Site> findByPath(const QString& path) const;
    std::optional<Site> findById(int id) const;

private:
    std::optional<Site> findBy(const QString& column, const QVariant& value) const;

    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
