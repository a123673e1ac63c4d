/*
 * Works out text, colours and alignment for quote and book cells without painting anything. The
 * functions only read the grid and the records attached to it, so the prices must be compared with
 * whatever previous close those records hold at the time of the call. Two further tests tell which
 * cells hold a price that can be clicked.
 */
#include "marketdata/QuoteGridDrawing.h"

#include "common/Formats.h"
#include "marketdata/HQBuySale.h"

namespace morlix {

namespace {

constexpr int bookMargin = 10;
const QString emptyLevel = QStringLiteral("------");

std::optional<GridColor> againstPrevClose(double value, double prevClose)
{
    if (value > prevClose)
        return GridColors::red;
    if (value < prevClose)
        return GridColors::green;
    return std::nullopt;
}

} // namespace

CellLook quoteCellLook(const StringGrid& quoteGrid, int column, int row, bool selected)
{
    CellLook look;
    look.text = quoteGrid.cell(column, row);
    const bool leftAligned = column == col(QuoteColumn::Code) || column == col(QuoteColumn::Name);
    look.align = leftAligned ? CellLook::Align::Left : CellLook::Align::Right;
    look.background = selected   ? GridColors::selectedBackground
                      : row == 0 ? GridColors::headerBackground
                                 : GridColors::white;
    const auto quote = quoteRecord(quoteGrid, row);
    if (!quote)
        return look;
    switch (static_cast<QuoteColumn>(column)) {
    case QuoteColumn::ChangePercent:
    case QuoteColumn::Last:
    case QuoteColumn::Change:
        if (quote->Direction() != 0)
            look.font = quote->Direction() > 0 ? GridColors::red : GridColors::green;
        break;
    case QuoteColumn::Bid:
    case QuoteColumn::Ask:
    case QuoteColumn::Open:
        // A price of 0 or unreadable text keeps the default font; compared, a 0 would show green
        // as if the price had fallen.
        if (const double value = readDouble(look.text); value != 0)
            look.font = againstPrevClose(value, quote->PrevClose()).value_or(GridColors::black);
        break;
    default:
        break;
    }
    return look;
}

std::optional<CellLook> bookCellLook(const StringGrid& bookGrid, int column, int row)
{
    const bool drawn =
        (column == col(BookColumn::Price) || column == col(BookColumn::Volume)) && row != bookSeparatorRow;
    if (!drawn)
        return std::nullopt;
    CellLook look;
    look.text = bookGrid.cell(column, row);
    look.align = CellLook::Align::Right;
    look.vertical = CellLook::Vertical::Centre;
    look.margin = bookMargin;
    const double value = readDouble(look.text);
    // Written as a negation so that a NaN also counts as an empty level, along with zero and
    // negative values.
    if (!(value > 0)) {
        look.text = emptyLevel;
        return look;
    }
    if (column == col(BookColumn::Volume)) {
        look.text = formatQuantity(value);
        return look;
    }
    const auto owner = buySaleObject(bookGrid);
    // Without a known previous close the price stays black; against 0 every price would turn red.
    if (owner && owner->PrevClose > 0)
        look.font = againstPrevClose(value, owner->PrevClose).value_or(GridColors::black);
    return look;
}

bool isQuotePriceCell(int column, int row)
{
    // Row 0 is the header. The upper end is not checked, so the caller passes a row the grid has.
    return row >= 1 && (column == col(QuoteColumn::Bid) || column == col(QuoteColumn::Ask));
}

bool isBookPriceCell(int column, int row)
{
    return column == col(BookColumn::Price) && row != bookSeparatorRow && row >= 0 && row < bookRowCount;
}

} // namespace morlix
