#include "site/CodeListWriter.h"

#include "common/GbkCodec.h"

namespace morlix::server {

namespace {

constexpr qsizetype nameBytes = 8;

// Bytes that would end the quoted value early or break the line are left out.
QByteArray withoutQuotes(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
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

} // namespace

QByteArray codeListEntry(const SecurityInfo& security)
{
    QByteArray name = cutToCharacters(withoutQuotes(security.name), nameBytes);
    name.append(QByteArray(nameBytes - name.size(), ' '));
    return withoutQuotes(security.code) + "   " + name + withoutQuotes(security.pinyin);
}

QByteArray writeCodeList(const QList<SecurityInfo>& securities)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<stocks><![CDATA[\r\n[\r\n");
    for (const SecurityInfo& security : securities) {
        text += QStringLiteral("{text:'") + fromGbk(codeListEntry(security)) + QStringLiteral("',value:'") +
                QString::fromLatin1(withoutQuotes(security.code)) + QStringLiteral("'},\r\n");
    }
    text += QStringLiteral("]\r\n]]></stocks>\r\n");
    return text.toUtf8();
}

} // namespace morlix::server
