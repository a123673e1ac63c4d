/*
 * Converts form bodies between their escaped text and a list of byte fields. parse cuts at "&" and
 * "=" while the text is still escaped and only then decodes each piece, so an escaped separator
 * stays inside its name or value. withinLimit makes the same cuts at "&" without storing or
 * decoding, which lets a caller bound the work before parse.
 */
#include "protocol/FormFields.h"

#include "common/GbkCodec.h"
#include "protocol/HexDigits.h"

namespace morlix {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

FormField::FormField(const QString& fieldName, const QString& fieldValue)
    : name(toGbk(fieldName)), value(toGbk(fieldValue))
{
}

QByteArray percentEncode(QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            out.append(c);
            continue;
        }
        // Without the cast a byte of 0x80 or above could be negative and index outside hex; 0xC2
        // gives hex[12] and hex[2], "%C2".
        const auto b = static_cast<unsigned char>(c);
        out.append('%');
        out.append(hex[b >> 4]);
        out.append(hex[b & 0x0F]);
    }
    return out;
}

QByteArray percentDecode(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) &&
                   hexDigitValue(text[i + 2])) {
            // "%4a" gives 4 * 16 + 10 = 74, the letter "J"; a "%4" at the end of the text fails
            // the length test and is copied as it is.
            out.append(static_cast<char>(*hexDigitValue(text[i + 1]) * 16 + *hexDigitValue(text[i + 2])));
            // With the loop's own step this passes the whole escape, so a decoded "%" is not read
            // again: "%2541" gives "%41".
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

FormFields FormFields::parse(QByteArrayView body)
{
    FormFields fields;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('&', start);
        if (end < 0)
            end = body.size();
        const QByteArrayView pair = body.sliced(start, end - start);
        // Moved on before the empty test, or its continue would repeat the same piece forever.
        start = end + 1;
        if (pair.isEmpty())
            continue;
        // Only the first "=" divides: "a=b=c" is the field "a" with the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            fields.append({percentDecode(pair), QByteArray()});
        else
            fields.append({percentDecode(pair.first(equals)), percentDecode(pair.sliced(equals + 1))});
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
        // Empty pieces fail end > start and are not counted, so "a&&b" has two fields.
        if (end > start && ++fields > maxFields)
            return false;
        start = end + 1;
    }
    return true;
}

QByteArray FormFields::encode() const
{
    QByteArray out;
    for (const FormField& field : m_fields) {
        // Even a field with empty name and value writes "=", so out is empty only before the first
        // one.
        if (!out.isEmpty())
            out.append('&');
        out.append(percentEncode(field.name));
        out.append('=');
        out.append(percentEncode(field.value));
    }
    return out;
}

std::optional<QByteArray> FormFields::value(QByteArrayView name) const
{
    for (const FormField& field : m_fields) {
        if (field.name == name)
            return field.value;
    }
    return std::nullopt;
}

} // namespace morlix
