/*
 * Splits a form body into decoded name and value pairs and looks them up by name. withinLimit()
 * counts the same non-empty pieces as parse() without copying or decoding, so a caller can refuse
 * a body before parsing it.
 */
#include "http/FormFields.h"

namespace morlix::server {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray percentDecode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Checking i + 2 against the size keeps a cut-off escape such as "%4" at the end from
            // reading past it. "%B9" becomes 11 * 16 + 9 = 185, a single byte.
            out.append(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.append(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            // A "%" that starts no escape is kept as it stands.
            out.append(c);
        }
    }
    return out;
}

FormFields FormFields::parse(const QByteArray& body)
{
    FormFields fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // Decoding comes after splitting, so an escaped "&" or "=" stays part of its field. Only
        // the first "=" separates: "a=b=c" gives "a" the value "b=c", and a piece without "="
        // becomes a name with an empty value.
        const QByteArray name = percentDecode(equals < 0 ? pair : pair.left(equals));
        const QByteArray value = equals < 0 ? QByteArray() : percentDecode(pair.mid(equals + 1));
        fields.m_fields.append({name, value});
    }
    return fields;
}

bool FormFields::withinLimit(QByteArrayView body, qsizetype maxFields)
{
    qsizetype fields = 0;
    qsizetype start = 0;
    while (start <= body.size()) {
        qsizetype end = body.indexOf('&', start);
        if (end < 0)
            end = body.size();
        // "a=1&&b=2" counts as 2, and the scan stops at the first field over the limit.
        if (end > start && ++fields > maxFields)
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<QByteArray> FormFields::value(const QByteArray& name) const
{
    for (const auto& [fieldName, fieldValue] : m_fields) {
        if (fieldName == name)
            return fieldValue;
    }
    return std::nullopt;
}

} // namespace morlix::server
