#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <unordered_map>

namespace morlix::server {

// Statements prepared once per connection and run with bound values only.
class PreparedStatements
{
public:
    explicit PreparedStatements(QSqlDatabase db) : m_db(std::move(db)) {}

    // Runs the statement with its positional values; the query stays readable until the next run.
    // The text must be a literal: its address is the cache key.
    QSqlQuery* run(const char* text, std::initializer_list<QVariant> values);
    // The last failure, for the log and the refusal text.
    const QString& lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    std::unordered_map<const char*, std::unique_ptr<QSqlQuery>> m_cache;
    QString m_lastError;
};

// An open transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db)), m_open(m_db.transaction()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = !m_db.commit();
        return !m_open;
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

} // namespace morlix::server
