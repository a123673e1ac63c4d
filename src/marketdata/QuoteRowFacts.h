#pragma once

#include <QString>

namespace morlix {

class StringGrid;

// What an order reads of one stock's quote row: its name, best prices, previous close and the
// volumes at the best levels of its book.
struct QuoteRowFacts
{
    QString code;
    QString name;
    double bid = 0.0;
    double ask = 0.0;
    QString prevCloseText;
    // 买① and 卖① volumes; empty when the row has no book yet.
    QString bid1VolumeText;
    QString ask1VolumeText;
};

// The first data row (below the header row) whose column 0 holds `code`, or -1: the code column of
// the quote grids and of the holdings and sellable lists.
int rowOfCode(const StringGrid& grid, const QString& code);

// The facts of a data row. The book comes from the row's own record, or from the linked book grid
// while that shows this row.
QuoteRowFacts quoteRowFacts(const StringGrid& quoteGrid, int row);

} // namespace morlix
