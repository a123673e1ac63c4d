#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// The records of an entrust.dll or deal.dll body (protocol/OrderListRecords.h): each record's comma
// items, in GBK.
QList<QList<QByteArray>> ParseListBody(const QString& body);

// One row per record. A whole order record (ten items) shows its kind letter as its name for "r",
// "c" and "d" and as received otherwise; a shorter record shows its items as received.
void FillOrderGrid(StringGrid& grid, const QList<QList<QByteArray>>& records);
// One row per record, items as received.
void FillDealGrid(StringGrid& GridDeal, const QList<QList<QByteArray>>& records);

// An order that is only reported, and not itself a cancel, can be cancelled.
bool IsCancellable(const StringGrid& grid, int row);
// The cancel request of an order row: the order message of kind "d" from the code, name, price and
// quantity exactly as listed, then "," and the contract number.
OrderTicket CancelTicket(const StringGrid& grid, int row);
// The status shown once a cancel of the row was sent.
QString CancelSubmittedText();

} // namespace morlix
