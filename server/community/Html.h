#pragma once

#include <QByteArray>
#include <QString>

namespace morlix::server {

// Text made safe for HTML content and quoted attribute values.
QString htmlEscape(const QString& text);
// GBK bytes from the database (stock names) made safe for HTML.
QString htmlEscapeGbk(const QByteArray& gbk);

// A whole page of the site in GBK, no scripts: the site's frame (a header with the contest's name and
// the navigation, a footer) and its one style sheet around the title and `body`.
QByteArray htmlPage(const QString& title, const QString& body);
// The same without the frame, for the client's news pop-up, which shows the page in a small window.
QByteArray popupPage(const QString& title, const QString& body);

// Two decimals without separators, as the pages show money and prices.
QString moneyText(double amount);
QString priceText(qint64 mils);

} // namespace morlix::server
