/*
 * Keeps a request target as sent, with the place of its first "?", and answers questions about it
 * from slices of those bytes. Where an escape or a leading "//" makes slicing differ from QUrl's
 * reading, the methods parse the target with QUrl at each call. Callers check isValid() first, as
 * the readers do not report a malformed target.
 */
#include "http/RequestTarget.h"

#include <QUrl>
#include <QUrlQuery>

namespace morlix::server {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Characters that strict QUrl refuses in a path or query, "#" (a fragment) included.
bool isRefused(char c)
{
    return QByteArrayView("\"#<>\\^`{|}").contains(c);
}

QUrl parsed(const QByteArray& target)
{
    return QUrl::fromEncoded(target, QUrl::StrictMode);
}

} // namespace

// The index is taken from m_target, not from the moved argument; this relies on m_target being
// declared before m_queryStart.
RequestTarget::RequestTarget(QByteArray target)
    : m_target(std::move(target)), m_queryStart(m_target.indexOf('?'))
{
}

QByteArrayView RequestTarget::rawPath() const
{
    return QByteArrayView(m_target).first(m_queryStart < 0 ? m_target.size() : m_queryStart);
}

QByteArrayView RequestTarget::rawQuery() const
{
    return m_queryStart < 0 ? QByteArrayView() : QByteArrayView(m_target).sliced(m_queryStart + 1);
}

bool RequestTarget::plainPath() const
{
    // "//host/..." names an authority, which QUrl takes out of the path.
    return m_target.startsWith('/') && !m_target.startsWith("//") && !rawPath().contains('%');
}

bool RequestTarget::isValid() const
{
    if (!m_target.startsWith('/'))
        return false;
    if (m_target.startsWith("//")) {
        const QUrl url = parsed(m_target);
        return url.isValid() && url.isRelative() && !url.hasFragment();
    }
    for (qsizetype i = 0; i < m_target.size(); ++i) {
        const char c = m_target[i];
        if (c <= ' ' || c >= 0x7f || isRefused(c))
            return false;
        // Both digits must lie inside the target: in "/a%2" the escape starts at 2 and would need
        // index 4, which equals the size, so it is refused.
        if (c == '%' &&
            (i + 2 >= m_target.size() || !isHexDigit(m_target[i + 1]) || !isHexDigit(m_target[i + 2])))
            return false;
    }
    return true;
}

QString RequestTarget::path() const
{
    return plainPath() ? QString::fromLatin1(rawPath()) : parsed(m_target).path();
}

QByteArray RequestTarget::encodedQuery() const
{
    const QByteArrayView query = rawQuery();
    if (!query.contains('%') && plainPath())
        return query.toByteArray();
    return parsed(m_target).query(QUrl::FullyEncoded).toLatin1();
}

QByteArray RequestTarget::queryValue(QByteArrayView key) const
{
    const QByteArrayView query = rawQuery();
    if (query.contains('%') || !plainPath())
        return QUrlQuery(parsed(m_target))
            .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded)
            .toLatin1();
    for (qsizetype start = 0; start < query.size();) {
        qsizetype end = query.indexOf('&', start);
        if (end < 0)
            end = query.size();
        const QByteArrayView item = query.sliced(start, end - start);
        const qsizetype equals = item.indexOf('=');
        // For "a=1&b&a=2", key "a" gives "1" and "b" gives an empty value, the same as an absent
        // key. Later "=" signs stay in the value.
        if ((equals < 0 ? item : item.first(equals)) == key)
            return equals < 0 ? QByteArray() : item.sliced(equals + 1).toByteArray();
        start = end + 1;
    }
    return {};
}

} // namespace morlix::server
