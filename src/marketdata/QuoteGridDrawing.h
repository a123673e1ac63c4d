#pragma once

#include "common/StringGrid.h"

#include <QString>

#include <optional>

namespace morlix {

// How one cell of a quote or book grid is drawn: plain values that a view's delegate paints.
struct CellLook
{
    enum class Align { Left, Right };
    enum class Vertical { Top, Centre };

    QString text;
    GridColor font = 0x000000;
    // None: the view's own background.
    std::optional<GridColor> background;
    Align align = Align::Left;
    Vertical vertical = Vertical::Top;
    // Pixels from the aligned edge (and from the top when Vertical::Top).
    int margin = 2;
};

namespace GridColors {
inline constexpr GridColor black = 0x000000;
inline constexpr GridColor white = 0xFFFFFF;
inline constexpr GridColor red = 0xFF0000;
inline constexpr GridColor green = 0x008000;
inline constexpr GridColor headerBackground = 0xDAD9D6;
inline constexpr GridColor selectedBackground = 0xC5DEFF;
// Rows whose quotes are too old to pass for current.
inline constexpr GridColor stale = 0x909090;
} // namespace GridColors

// A quote grid cell: changes coloured by the row's direction, bid, ask and open prices against the
// previous close.
CellLook quoteCellLook(const StringGrid& quoteGrid, int column, int row, bool selected);

// A book grid cell: prices against the previous close of the stock shown, volumes with thousands
// separators, "------" for an empty level. None for cells outside the price and volume columns and
// for the separator row: the view draws those as any cell.
std::optional<CellLook> bookCellLook(const StringGrid& bookGrid, int column, int row);

// Cells a click takes a price from (the hand cursor shows over them): bid and ask of a quote row,
// the price of a book level.
bool isQuotePriceCell(int column, int row);
bool isBookPriceCell(int column, int row);

} // namespace morlix
