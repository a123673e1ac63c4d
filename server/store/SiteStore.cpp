/*
 * Reads and adds the rows of the sites table, with both single-site lookups going through
 * findBy(). A failed read gives an empty list or no site, the same as when nothing matches.
 */
#include "store/SiteStore.h"

namespace morlix::server {

Status SiteStore::add(const Site& site)
{
    // Either match is enough to refuse: id 99 with another path, or "vip" under another id.
    if (site.id == vipSiteId || site.path == vipSitePath())
        return Status::failure(QStringLiteral("Site id %1 and path \"%2\" belong to the prize contest")
                                   .arg(vipSiteId)
                                   .arg(vipSitePath()));
    return m_sql.exec(QStringLiteral("INSERT INTO sites (id, name, path) VALUES (?, ?, ?)"),
                      {site.id, site.name, site.path});
}

QList<Site> SiteStore::sites() const
{
    QList<Site> result;
    const Result<SqlRows*> found =
        m_sql.run(QStringLiteral("SELECT id, name, path FROM sites ORDER BY id"), {});
    if (!found)
        return result;
    SqlRows& query = **found;
    while (query.next())
        result.append(Site{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    query.finish();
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
    // A placeholder can stand for a value but not for a column name, so the name goes into the
    // text; pass fixed names only. Each name makes its own text and thus its own prepared
    // statement.
    const Result<SqlRows*> found =
        m_sql.run(QStringLiteral("SELECT id, name, path FROM sites WHERE %1 = ?").arg(column), {value});
    if (!found)
        return std::nullopt;
    SqlRows& query = **found;
    std::optional<Site> site;
    if (query.next())
        site = Site{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()};
    query.finish();
    return site;
}

} // namespace morlix::server
