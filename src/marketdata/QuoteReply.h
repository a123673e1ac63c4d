#pragma once

#include "common/Result.h"
#include "marketdata/HQBuySale.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace morlix {

class QuoteTextCache;
class StringGrid;

// One record of a quote reply, ready for its grid row.
struct QuoteRow
{
    // The 11 cells (fewer for a short record); empty for an empty record.
    QStringList cells;
    // None for an empty record.
    std::shared_ptr<THQGridAttach> quote;
    // None for a record of fewer than 31 fields.
    std::shared_ptr<THQBuySale> book;
};

// Turns a quote reply (GBK) into one row per record. A reply that is empty or does not begin with
// the first requested code (the characters after the market digit of `codeText`) is a failure: the
// grid is then left as it is and the next quote server is tried. With `texts`, a stock's texts that
// stay the same all day are taken from there when unchanged since the list's last poll.
Result<QList<QuoteRow>> ProcessQuoteReply(QByteArrayView reply, QByteArrayView codeText,
                                          QuoteTextCache* texts = nullptr);

// Puts a poll's rows into its quote grid in one change report: the old records are released, one
// row per record follows the header, and the book grid (if any) shows the book of `selectedRow`
// when that row has one. An empty record leaves its row empty and without records.
void applyQuoteRows(StringGrid& quoteGrid, const QList<QuoteRow>& rows, int selectedRow,
                    StringGrid* bookGrid);

} // namespace morlix
