#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace morlix {

class StringGrid;
struct OrderTicket;

// Columns of the order grids GridEntrust and GridUnlist; row 0 holds their headers.
enum class OrderColumn : int {
    Contract = 0,
    Code = 1,
    Name = 2,
    Kind = 3,
    Price = 4,
    Quantity = 5,
    OrderTime = 6,
    DealPrice = 7,
    DealTime = 8,
    Status = 9,
    Action = 10,
};
inline constexpr int orderColumnCount = 11;
inline constexpr int dealColumnCount = 14;

constexpr int col(OrderColumn column)
{
    return static_cast<int>(column);
}

// 11 columns, the header row and one empty data row.
void SetupOrderGrid(StringGrid& grid);
// 14 columns, the header row and one empty data row.
void SetupDealGrid(StringGrid& GridDeal);
// Back to the header row and one empty data row, before a list reply is read.
void ResetListGrid(StringGrid& grid);

// The records of an entrust.dll or deal.dll body: blanks removed, records ended by ";" or a line
// break, empty records skipped, each record's comma items.
QList<QStringList> ParseListBody(const QString& body);

// One row per record; in a record of 10 items or more the kind letter becomes its name for "r", "c"
// and "d" and stays as received otherwise.
void FillOrderGrid(StringGrid& grid, const QList<QStringList>& records);
// One row per record, items as received.
void FillDealGrid(StringGrid& GridDeal, const QList<QStringList>& records);

// An order that is only reported, and not itself a cancel, can be cancelled.
bool IsCancellable(const StringGrid& grid, int row);
// The cancel request of an order row: the order message of kind "d" from the code, name, price and
// quantity exactly as listed, then "," and the contract number.
OrderTicket CancelTicket(const StringGrid& grid, int row);
// The status shown once a cancel of the row was sent.
QString CancelSubmittedText();

} // namespace morlix
