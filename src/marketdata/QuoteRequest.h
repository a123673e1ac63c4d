#pragma once

#include <QByteArray>
#include <QStringList>

namespace morlix {

// The code parameter of a quote request: the quote codes of items 1 onward (item 0 is a header),
// empty items skipped, each followed by "," except the list's last item.
QByteArray JoinQuoteCodes(const QStringList& codes);

// The code list of the held stocks: a header item, then the first item (the stock code) of every
// holdings row, blanks removed; a row without a code keeps its place as an empty item.
QStringList heldStockCodes(const QStringList& holdingRows);

// The address of a quote request for all codes of one list.
QByteArray quoteRequestAddress(QByteArrayView serverUrl, QByteArrayView codeText);

} // namespace morlix
