#include "protocol/CodeList.h"

#include "common/GbkCodec.h"

#include <algorithm>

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

// Bytes that would end the quoted value early or break the line are left out.
QByteArray withoutQuotes(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\'' && static_cast<unsigned char>(c) >= 32)
            out.append(c);
    }
    return out;
}

// Keeps whole GBK characters only: a byte of 0x81 or above opens a two-byte character.
QByteArray cutToCharacters(const QByteArray& gbk, qsizetype limit)
{
    qsizetype end = 0;
    while (end < gbk.size()) {
        const qsizetype width = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + width > limit || end + width > gbk.size())
            break;
        end += width;
    }
    return gbk.left(end);
}

bool isSixDigits(QByteArrayView text)
{
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QByteArray codeListEntryText(const CodeListEntry& entry)
{
    QByteArray name = cutToCharacters(withoutQuotes(entry.name), codeListNameBytes);
    name.append(QByteArray(codeListNameBytes - name.size(), ' '));
    return withoutQuotes(entry.code) + "   " + name + withoutQuotes(entry.initials);
}

std::optional<CodeListEntry> readCodeListEntry(QByteArrayView text)
{
    if (text.size() < codeListInitialsOffset || !isSixDigits(text.first(6)) ||
        text.sliced(6, codeListNameOffset - 6) != "   ")
        return std::nullopt;
    QByteArrayView name = text.sliced(codeListNameOffset, codeListNameBytes);
    while (name.endsWith(' '))
        name.chop(1);
    return CodeListEntry{text.first(6).toByteArray(), name.toByteArray(),
                         text.sliced(codeListInitialsOffset).toByteArray()};
}

QByteArray writeCodeList(const QList<CodeListEntry>& entries)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<stocks><![CDATA[\r\n[\r\n");
    for (const CodeListEntry& entry : entries) {
        text += QStringLiteral("{text:'") + fromGbk(codeListEntryText(entry)) + QStringLiteral("',value:'") +
                QString::fromLatin1(withoutQuotes(entry.code)) + QStringLiteral("'},\r\n");
    }
    text += QStringLiteral("]\r\n]]></stocks>\r\n");
    return text.toUtf8();
}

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
