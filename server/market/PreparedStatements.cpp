/*
 * Runs SQL through a cache of queries: the first use of a text prepares it, later uses bind new
 * values to the same query.
 */
#include "PreparedStatements.h"

#include <QSqlError>

namespace morlix::server {

QSqlQuery* PreparedStatements::run(const char* text, std::initializer_list<QVariant> values)
{
    auto it = m_cache.find(text);
    if (it == m_cache.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(QString::fromUtf8(text))) {
            m_lastError = query->lastError().text();
            return nullptr;
        }
        // Only a successful prepare is cached, so a text that failed is prepared again next time.
        it = m_cache.emplace(text, std::move(query)).first;
    }
    QSqlQuery& query = *it->second;
    query.finish();
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return nullptr;
    }
    return &query;
}

} // namespace morlix::server
