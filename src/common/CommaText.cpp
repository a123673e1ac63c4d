/*
 * Splits and joins comma-separated text in one pass each, sharing the two separator constants. The
 * splitter walks a position through the text item by item; the joiner quotes just the items that
 * need it.
 */
#include "common/CommaText.h"

namespace morlix {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

bool needsQuotes(const QString& item)
{
    for (const QChar c : item) {
        if (c == kQuote || c == kComma || c.unicode() <= u' ') {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList splitCommaText(QStringView text)
{
    QStringList items;
    if (text.isEmpty()) {
        return items;
    }
    qsizetype pos = 0;
    // Each pass reads one item, and the loop ends only with an item that reaches the end of the
    // text. For "a," the second pass starts at the end and adds the empty last item.
    while (true) {
        QString item;
        if (pos < text.size() && text[pos] == kQuote) {
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == kQuote) {
                    // A doubled quote is tested before a closing one. In "a,""b"c,d the first item
                    // becomes a,"bc and the second d.
                    if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
                        item += kQuote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        }
        qsizetype comma = text.indexOf(kComma, pos);
        if (comma < 0) {
            comma = text.size();
        }
        item += text.sliced(pos, comma - pos);
        items.append(item);
        if (comma >= text.size()) {
            return items;
        }
        pos = comma + 1;
    }
}

QString joinCommaText(const QStringList& items)
{
    if (items.size() == 1 && items.front().isEmpty()) {
        return QStringLiteral("\"\"");
    }
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += kComma;
        }
        const QString& item = items[i];
        if (needsQuotes(item)) {
            QString quoted = item;
            // Inner quotes are doubled before the enclosing ones are added, which must stay
            // single.
            quoted.replace(kQuote, QStringLiteral("\"\""));
            text += kQuote + quoted + kQuote;
        } else {
            text += item;
        }
    }
    return text;
}

} // namespace morlix
