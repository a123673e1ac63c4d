/*
 * Turns name and value pairs into one form body, converting to GBK first and escaping the
 * resulting bytes afterwards.
 */
#include "service/FormFields.h"

#include "common/GbkCodec.h"

namespace morlix {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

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
        // The unsigned cast keeps both table indexes within 0 to 15 for bytes of 0x80 and above.
        const auto b = static_cast<unsigned char>(c);
        out.append('%');
        out.append(hex[b >> 4]);
        out.append(hex[b & 0x0F]);
    }
    return out;
}

QByteArray encodeFormFields(const FormFields& fields)
{
    QByteArray out;
    for (const FormField& field : fields) {
        // Each field appends at least "=", so `out` is empty only before the first one, even when
        // names are empty. An empty list gives an empty body.
        if (!out.isEmpty())
            out.append('&');
        out.append(percentEncode(toGbk(field.name)));
        out.append('=');
        out.append(percentEncode(toGbk(field.value)));
    }
    return out;
}

} // namespace morlix
