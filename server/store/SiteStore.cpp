#include "store/SiteStore.h"

#include "store/SqlHelpers.h"

namespace morlix::server {

Status SiteStore::add(const Site& site)
{
    if (site.id == vipSiteId || site.path == vipSitePath())
        return Status::failure(QStringLiteral("Site id %1 and path \"%2\" belong to the prize contest")
                                   .arg(vipSiteId)
                                   .arg(vipSitePath()));
    auto added = runPrepared(m_db, QStringLiteral("INSERT INTO sites (id, name, path) VALUES (?, ?, ?)"),
                             {site.id, site.name, site.path});
    return added ? Status::success() : Status::failure(added.error());
}

QList<Site> SiteStore::sites() const
{
    QList<Site> result;
    auto found = runPrepared(m_db, QStringLiteral("SELECT id, name, path FROM sites ORDER BY id"), {});
    if (!found)
        return result;
    QSqlQuery query = std::move(found).value();
    while (query.next())
        result.append(Site{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return result;
}

std::optional<Site> SiteStore::findByPath(const QString& path) const
{
    return findBy(QStringLiteral("path"), path);
}

std::optional<Site> SiteStore::findById(int id) const
{
    return findBy(QStringLiteral("id"), id);
}

std::optional<Site> SiteStore::findBy(const QString& column, const QVariant& value) const
{
    const Result<QSqlQuery*> found =
        m_lookups.run(QStringLiteral("SELECT id, name, path FROM sites WHERE %1 = ?").arg(column), {value});
    if (!found)
        return std::nullopt;
    QSqlQuery& query = **found;
    std::optional<Site> site;
    if (query.next())
        site = Site{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()};
    query.finish();
    return site;
}

} // namespace morlix::server
