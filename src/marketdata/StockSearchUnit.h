#pragma once

#include "protocol/CodeList.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <memory>
#include <vector>

namespace morlix {

// A searchable list of directory entries (GBK): bytes 1-6 the code, 7-9 blanks, 10-17 the short
// name, then text that is searched but never shown (the name's initials, say).
//
// The entries are one immutable block that setItems replaces as a whole, so another thread may
// install a new directory while searches run: a search sees either the old entries or the new ones,
// never a mix. Search and its results belong to one thread (the user-interface thread).
class TStockSearch
{
public:
    // Longest a result line is: the code and the name, without the initials.
    static constexpr qsizetype ResultBytes = codeListInitialsOffset;

    explicit TStockSearch(int maxResults = 20);
    ~TStockSearch();
    TStockSearch(const TStockSearch&) = delete;
    TStockSearch& operator=(const TStockSearch&) = delete;

    int MaxResults() const;
    // The entries in directory order.
    QList<QByteArray> Items() const;
    qsizetype count() const;
    // Replaces every entry in one step. NUL bytes are dropped from entries.
    void setItems(const QList<QByteArray>& entries);

    // Looks for the query, upper-cased (a-z only), as a byte substring of every entry; the results
    // are the first MaxResults matching entries, each cut to ResultBytes. An empty query matches
    // nothing. A query equal to the last one over the same entries does nothing.
    void Search(QByteArrayView query);
    const QList<QByteArray>& Results() const;
    const QByteArray& LastQuery() const;

private:
    struct Entries;
    std::shared_ptr<const Entries> entries() const;

    const int m_maxResults;
    mutable QMutex m_entriesLock;
    std::shared_ptr<const Entries> m_entries;

    std::shared_ptr<const Entries> m_searched; // the entries the results came from
    QByteArray m_lastQuery;
    QList<QByteArray> m_results;
};

} // namespace morlix
