#pragma once

#include <QByteArray>
#include <QString>

namespace morlix::server {

// Text made safe for HTML content and quoted attribute values.
QString htmlEscape(const QString& text);
// GBK bytes from the database (stock names) made safe for HTML.
QString htmlEscapeGbk(const QByteArray& gbk);

// A whole page in GBK: no scripts, a plain style sheet, a title and a link back to the home page.
QByteArray htmlPage(const QString& title, const QString& body);

// Two decimals without separators, as the pages show money and prices.
QString moneyText(double amount);
QString priceText(qint64 mils);

} // namespace morlix::server
