/*
 * Finds a stock's row by its code and gathers from it what an order needs, taking the best-level
 * volumes from the row's own book record or else from the linked book grid.
 */
#include "marketdata/QuoteRowFacts.h"

#include "common/Formats.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"

namespace morlix {

namespace {

// Bids lie below the separator row and asks above it, so both best levels touch it.
constexpr int bookBid1Row = bookSeparatorRow + 1;
constexpr int bookAsk1Row = bookSeparatorRow - 1;

} // namespace

int rowOfCode(const StringGrid& grid, const QString& code)
{
    // An empty code would otherwise match the first blank row.
    if (code.isEmpty())
        return -1;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.cell(0, row) == code)
            return row;
    }
    return -1;
}

QuoteRowFacts quoteRowFacts(const StringGrid& quoteGrid, int row)
{
    QuoteRowFacts facts;
    facts.code = quoteGrid.cell(col(QuoteColumn::Code), row);
    facts.name = quoteGrid.cell(col(QuoteColumn::Name), row);
    facts.bid = readDouble(quoteGrid.cell(col(QuoteColumn::Bid), row));
    facts.ask = readDouble(quoteGrid.cell(col(QuoteColumn::Ask), row));
    facts.prevCloseText = quoteGrid.cell(col(QuoteColumn::PrevClose), row);
    if (const std::shared_ptr<THQBuySale> book = bookRecord(quoteGrid, row)) {
        facts.bid1VolumeText = book->bidVolume(1);
        facts.ask1VolumeText = book->askVolume(1);
    } else if (const std::shared_ptr<QuoteGridLink> link = quoteGridLink(quoteGrid);
               link && link->Tag == row && link->BookGrid) {
        // Tag equals the row here; otherwise these volumes would belong to another row's stock.
        facts.bid1VolumeText = link->BookGrid->cell(col(BookColumn::Volume), bookBid1Row);
        facts.ask1VolumeText = link->BookGrid->cell(col(BookColumn::Volume), bookAsk1Row);
    }
    return facts;
}

} // namespace morlix
