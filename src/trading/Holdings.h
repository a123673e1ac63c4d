#pragma once

#include <QString>
#include <QStringList>

namespace morlix {

class StringGrid;

// Columns of the holdings grid GridStock; row 0 holds their headers.
enum class HoldingColumn : int {
    Code = 0,
    Name = 1,
    Quantity = 2,
    Sellable = 3,
    BuyCost = 4,
    ProfitCost = 5,
    Last = 6,
    ChangePercent = 7,
    ProfitPercent = 8,
    Profit = 9,
    MarketValue = 10,
    BreakEven = 11,
    State = 12,
};
inline constexpr int holdingColumnCount = 13;

constexpr int col(HoldingColumn column)
{
    return static_cast<int>(column);
}

// Columns of the sellable list GridSaleStocks.
enum class SaleColumn : int { Code = 0, Name = 1, Sellable = 2, BuyCost = 3 };
inline constexpr int saleColumnCount = 4;

constexpr int col(SaleColumn column)
{
    return static_cast<int>(column);
}

// 13 columns, the header row and one empty data row.
void SetupHoldingsGrid(StringGrid& GridStock);
// 4 columns, the header row and one empty data row.
void SetupSaleStocksGrid(StringGrid& GridSaleStocks);

// One row per holdings record (blanks removed, comma items from column 0 on); without records one
// empty data row. Returns column 0, header included: the code list of the held stocks' quotes.
QStringList FillHoldingsGrid(StringGrid& GridStock, const QStringList& holdings);

// The number of holdings the grid shows: its data rows, except that a single data row counts only
// when it has a code.
int StockCount(const StringGrid& GridStock);
QString StockCountText(int count);

// For rows 1 to `count`: a name that the quote grid shows for the same stock replaces the holdings
// name. Rows are matched by code, so a quote row left from another stock never renames a holding.
void TakeQuoteNames(StringGrid& GridStock, const StringGrid& GridHold, int count);

// Values each holding at its quote in GridHold (found by code): last price, change percent, profit
// percent, profit, market value and break-even price, with their colours. A holding without a quote
// keeps its figures; one without a last price shows "0" in the computed columns. Returns the total
// market value.
double RecalcHoldings(StringGrid& GridStock, const StringGrid& GridHold);
QString MarketValueText(double total);

// What a stocks.dll reply did to the grids.
struct StocksReplyResult
{
    // False when the body was damaged: no grid was touched.
    bool applied = false;
    // Column 0 of GridStock after the reply, header included.
    QStringList holdingCodes;
};
// Applies the sellable stocks of a stocks.dll reply body ("code,name,sellable,cost|..."): the three
// grids get one data row per record; code, name, sellable quantity and buy cost go to GridStock and
// GridSaleStocks. A row whose code changes starts empty, so it never keeps another stock's figures.
// A record whose first item is not a six-digit code marks the reply as damaged.
StocksReplyResult ApplyStocksReply(const QString& body, StringGrid& GridStock, StringGrid& GridSaleStocks,
                                   StringGrid& GridHold);

} // namespace morlix
