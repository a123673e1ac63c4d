#include "community/Html.h"

#include "common/GbkCodec.h"

namespace morlix::server {

QString htmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString htmlEscapeGbk(const QByteArray& gbk)
{
    return htmlEscape(fromGbk(gbk).trimmed());
}

QByteArray htmlPage(const QString& title, const QString& body)
{
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>%1</title>"
            "<style>body{font-family:sans-serif;margin:12px}table{border-collapse:collapse}"
            "td,th{border:1px solid #ccc;padding:3px 8px}th{background:#eef}"
            ".up{color:#c00}.down{color:#080}.note{color:#555}</style></head>\r\n"
            "<body><h2>%1</h2>\r\n%2\r\n<p class=\"note\"><a href=\"/community/\">禾岚网首页</a></p>"
            "</body></html>\r\n")
            .arg(htmlEscape(title), body);
    return toGbk(page);
}

QString moneyText(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString priceText(qint64 mils)
{
    return QString::number(static_cast<double>(mils) / 1000.0, 'f', 2);
}

} // namespace morlix::server
