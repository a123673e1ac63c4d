#include "marketdata/CodeListParser.h"

#include "common/GbkCodec.h"

namespace morlix {

namespace {

constexpr QByteArrayView entryStart = "text:'";
constexpr QByteArrayView entryEnd = "',";

// Lines of a list are kept as CR LF whatever ended them in the file.
QByteArray withCrLfBreaks(QByteArrayView entry)
{
    QByteArray out;
    out.reserve(entry.size() + 2);
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\r' || c == '\n') {
            out.append("\r\n");
            if (c == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

Result<QList<QByteArray>> ParseCodeList(QByteArrayView utf8Text)
{
    const QByteArray text = toGbk(QString::fromUtf8(utf8Text));
    const QByteArrayView view(text);
    QList<QByteArray> entries;
    qsizetype from = 0;
    qsizetype end = -1; // the first "'," at or after `from`, once looked for
    for (;;) {
        const qsizetype marker = view.indexOf(entryStart, from);
        if (marker < 0)
            break;
        from = marker + entryStart.size();
        if (end < from)
            end = view.indexOf(entryEnd, from);
        if (end < 0)
            break; // no value closes after this point, so none after any later marker either
        // The next marker is looked for from the start of this value, not past it.
        const QByteArrayView entry = view.sliced(from, end - from);
        if (entry.isEmpty())
            continue;
        if (entry.contains('\r') || entry.contains('\n'))
            entries.append(withCrLfBreaks(entry));
        else
            entries.append(entry.toByteArray());
    }
    if (entries.isEmpty())
        return Result<QList<QByteArray>>::failure(QStringLiteral("the code list holds no entries"));
    return entries;
}

} // namespace morlix
