/*
 * Builds the community pages as Unicode text and turns them into GBK bytes as the last step, so
 * that the bytes match the charset named in the page's head. Both page builders escape the title
 * themselves but insert `body` as it is: whoever composes a body has to pass its text through
 * htmlEscape or htmlEscapeGbk first. The money and price helpers return text without HTML special
 * characters.
 */
#include "community/Html.h"

#include "common/GbkCodec.h"

namespace morlix::server {

// Works in one pass over the characters, so the ampersand of an entity it has just written is not
// escaped again: "R&D" becomes "R&amp;D". Both kinds of quote are replaced, so the result fits an
// attribute value quoted either way.
QString htmlEscape(const QString& text)
{
    QString escaped;
    // Only a lower bound, since a replaced character grows to between four and six; the string
    // still extends itself when needed.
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

// Decodes before escaping, because htmlEscape compares Unicode characters, not GBK bytes. Blanks
// around the text are dropped.
QString htmlEscapeGbk(const QByteArray& gbk)
{
    return htmlEscape(fromGbk(gbk).trimmed());
}

namespace {

// The one style sheet of the site: every page carries it, so the pages need no other file.
const char* const siteStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;background:#f3f5f8;color:#222;font:14px/1.6 'Noto Sans CJK SC','Droid Sans "
    "Fallback',sans-serif}"
    "a{color:#1a56a8;text-decoration:none}a:hover{text-decoration:underline}"
    ".site-head{background:#12397a;color:#fff}"
    ".site-head .bar{max-width:980px;margin:0 auto;padding:0 "
    "16px;display:flex;flex-wrap:wrap;align-items:center}"
    ".brand{color:#fff;font-size:18px;font-weight:bold;padding:12px 24px 12px 0}"
    ".site-head nav a{color:#dbe6ff;padding:14px 12px;display:inline-block}"
    ".site-head nav a:hover{background:#1d4d9b;color:#fff;text-decoration:none}"
    "main{max-width:980px;margin:20px auto;padding:20px 24px;background:#fff;border:1px solid #dde3ec;"
    "border-radius:6px}"
    "h1{font-size:20px;margin:0 0 14px;padding-bottom:8px;border-bottom:2px solid #12397a}"
    "table{border-collapse:collapse;margin:8px 0 16px}"
    "td,th{border:1px solid #d5dbe5;padding:4px "
    "10px;text-align:left}th{background:#eef2f8;font-weight:normal}"
    ".up{color:#c62828}.down{color:#1b7f3b}.note{color:#666}"
    ".curve{display:block;max-width:100%;height:auto;margin:8px 0 4px}"
    ".site-foot{max-width:980px;margin:0 auto 24px;padding:0 "
    "16px;color:#777;font-size:12px;text-align:center}";

const char* const siteName = "禾岚网模拟炒股大赛";

} // namespace

QByteArray htmlPage(const QString& title, const QString& body)
{
    // The two-argument form of arg() fills both places in one pass, so a title that itself
    // contains %2 stays as typed instead of receiving the style sheet.
    QString html = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"zh-CN\"><head><meta charset=\"gbk\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>%1</title><style>%2</style></head>\r\n<body>")
                       .arg(htmlEscape(title), QString::fromUtf8(siteStyle));
    html +=
        QStringLiteral(
            "<header class=\"site-head\"><div class=\"bar\"><a class=\"brand\" href=\"/community/\">%1</a>"
            "<nav><a href=\"/community/rank.html?group=0\">排行榜</a>"
            "<a href=\"/community/experts.html\">高手操作</a>"
            "<a href=\"/community/hot.html\">热点股票</a>"
            "<a href=\"/community/user/home.html\">个人首页</a>"
            "<a href=\"/community/user/report.html\">业绩报告</a>"
            "<a href=\"/community/user/history.html\">历史成交</a></nav></div></header>\r\n")
            .arg(QString::fromUtf8(siteName));
    html += QStringLiteral("<main><h1>%1</h1>\r\n%2\r\n</main>\r\n").arg(htmlEscape(title), body);
    // Filled before it is appended: arg() runs on this literal alone, so a %1 inside the body is
    // not mistaken for the footer's place.
    html += QStringLiteral("<footer class=\"site-foot\">%1 · 模拟交易，不涉及真实资金 · "
                           "<a href=\"/community/help.html\">帮助</a> · <a href=\"/community/\">首页</a>"
                           "</footer>\r\n</body></html>\r\n")
                .arg(QString::fromUtf8(siteName));
    return toGbk(html);
}

QByteArray popupPage(const QString& title, const QString& body)
{
    // %1 stands twice, in the title element and in the heading; one argument fills both.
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

// Converts thousandths to two decimals: 12340 gives "12.34". The division is done in floating
// point, as an integer one would drop the fraction.
QString priceText(qint64 mils)
{
    return QString::number(static_cast<double>(mils) / 1000.0, 'f', 2);
}

} // namespace morlix::server
