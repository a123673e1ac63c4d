#pragma once

#include <QStringList>

namespace morlix {

// Comma-separated text with the quoting rules of the service's replies: items are separated by
// commas; an item in double quotes may contain commas and the quotes are not part of it
// (a doubled quote inside stands for one quote).
QStringList splitCommaText(QStringView text);
// The inverse: items holding a comma, a quote, a blank or a control character are quoted.
QString joinCommaText(const QStringList& items);

} // namespace morlix
