/*
 * Splits, cleans and joins GBK record texts at the byte level. indexOfSeparator steps over
 * double-byte characters and splitRecordText relies on it for each cut; readCommaItems instead
 * decodes to QString, splits there and encodes each item again.
 */
#include "protocol/RecordText.h"

#include "common/CommaText.h"
#include "common/GbkCodec.h"

namespace morlix {

namespace {

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

bool isTrailByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

} // namespace

qsizetype indexOfSeparator(QByteArrayView text, char separator)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator)
            return i;
        // Skips the second byte, so 0x81 0x7C is one character and not a "|". A lead byte without
        // a valid second byte counts alone, and a separator such as ";" right after it is still
        // found.
        if (isLeadByte(text[i]) && i + 1 < text.size() && isTrailByte(text[i + 1]))
            ++i;
    }
    return -1;
}

QList<QByteArrayView> splitRecordText(QByteArrayView text, char separator)
{
    QList<QByteArrayView> parts;
    // Each search restarts just behind a separator, where a character begins, so the pairing of
    // bytes stays right.
    for (qsizetype at = indexOfSeparator(text, separator); at >= 0; at = indexOfSeparator(text, separator)) {
        parts.append(text.first(at));
        text = text.sliced(at + 1);
    }
    parts.append(text);
    return parts;
}

QByteArray withoutBlanks(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            out.append(c);
    }
    return out;
}

QList<QByteArray> readCommaItems(QByteArrayView text)
{
    QList<QByteArray> items;
    for (const QString& item : splitCommaText(fromGbk(text)))
        items.append(toGbk(item));
    return items;
}

QByteArray joinRecords(const QList<QByteArray>& records, char separator)
{
    QByteArray joined = records.join(separator);
    // A single empty record also joins to nothing and becomes the blank.
    return joined.isEmpty() ? QByteArray(" ") : joined;
}

} // namespace morlix
