#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace morlix::server {

// The target of a request line ("/path?query"), read as QUrl reads it in strict mode, without building
// a QUrl for the usual target: one that begins with a single "/" and whose path has no escape. QUrl
// costs more than the rest of a quote request's parsing; other targets still go through it.
class RequestTarget
{
public:
    RequestTarget() = default;
    explicit RequestTarget(QByteArray target);

    // Whether QUrl accepts the target in strict mode as a relative address without a fragment.
    bool isValid() const;
    // The path, escapes decoded (QUrl::path()).
    QString path() const;
    // The query as sent, escapes normalised (QUrl::query(QUrl::FullyEncoded)); empty without one.
    QByteArray encodedQuery() const;
    // The first value of the query item `key`, escapes decoded (QUrlQuery::queryItemValue with
    // QUrl::FullyDecoded), as Latin-1 bytes; empty when absent.
    QByteArray queryValue(QByteArrayView key) const;
    const QByteArray& text() const { return m_target; }

private:
    QByteArrayView rawPath() const;
    QByteArrayView rawQuery() const;
    // True when the plain reading equals QUrl's: a single leading "/" and no escape in the path.
    bool plainPath() const;

    QByteArray m_target;
    qsizetype m_queryStart = -1; // index of "?", -1 without a query
};

} // namespace morlix::server
