/*
 * Shows the order and deal lists and turns a listed order into a cancel request. A reply body goes
 * through ParseListBody into records of GBK items, which FillOrderGrid or FillDealGrid decode into
 * rows. IsCancellable and CancelTicket later read those cells and not the records, so the texts
 * written here are also the data of the cancel.
 */
#include "trading/OrderLists.h"

#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "protocol/DefineUnit.h"
#include "protocol/OrderListRecords.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"

#include <QStringList>

namespace morlix {

namespace {

QStringList decoded(GbkDecoder& decoder, const QList<QByteArray>& items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const QByteArray& item : items)
        texts.append(decoder.decode(item));
    return texts;
}

// A list without records keeps the header and one empty row, as a grid with a header row always has
// a row below it. `rowTexts` gives the texts of a record's row.
template <typename RowTexts>
void fillRows(StringGrid& grid, const QList<QList<QByteArray>>& records, RowTexts rowTexts)
{
    const GridUpdateBatch batch(grid);
    if (records.isEmpty()) {
        ResetListGrid(grid);
        return;
    }
    grid.setRowCount(static_cast<int>(records.size()) + 1);
    for (int i = 0; i < records.size(); ++i) {
        // Rows are reused between replies, so a record with fewer items than columns must not
        // leave old texts at the end of its row.
        grid.clearRow(i + 1);
        grid.setRowTexts(i + 1, rowTexts(records.at(i)));
    }
}

} // namespace

void SetupOrderGrid(StringGrid& grid)
{
    grid.setColumnCount(orderColumnCount);
    grid.setRowCount(1);
    grid.setRowCommaText(
        0, u"合同号,股票代码,股票名称,类别,委托价格,委托数量,委托时间,成交价格,成交时间,状态,操作");
    // Adds the blank data row below the header that was just written. A reply without records
    // brings the grid back to the same state.
    ResetListGrid(grid);
}

void SetupDealGrid(StringGrid& GridDeal)
{
    GridDeal.setColumnCount(dealColumnCount);
    GridDeal.setRowCount(1);
    GridDeal.setRowCommaText(0, u"合同号,股票代码,股票名称,最新价,类别,委托价格,委托数量,盈亏成本,委托时间,"
                                u"成交价格,成交时间,手续费,收益率,交易盈亏");
    ResetListGrid(GridDeal);
}

// Leaves row 0 alone, so the headers set once by the setup functions last through every reset.
void ResetListGrid(StringGrid& grid)
{
    grid.setRowCount(2);
    grid.clearRow(1);
}

QList<QList<QByteArray>> ParseListBody(const QString& body)
{
    return readListRecords(toGbk(body));
}

void FillOrderGrid(StringGrid& grid, const QList<QList<QByteArray>>& records)
{
    GbkDecoder decoder;
    fillRows(grid, records, [&decoder](const QList<QByteArray>& items) {
        const std::optional<OrderListRecord> record = readOrderListRecord(items);
        // A record that is not whole gives no dependable place for the kind, so its items are
        // shown without translating any of them.
        if (!record)
            return decoded(decoder, items);
        QStringList texts = decoded(decoder, orderListItems(*record));
        // A letter that names no known kind keeps the text received. The ten items of a whole
        // record end at the Status column, so Action stays blank here.
        if (const std::optional<OrderKind> kind = orderKindOfLetter(record->kind))
            texts[col(OrderColumn::Kind)] = OrderKindName(static_cast<char>(*kind));
        return texts;
    });
}

void FillDealGrid(StringGrid& GridDeal, const QList<QList<QByteArray>>& records)
{
    GbkDecoder decoder;
    fillRows(GridDeal, records, [&decoder](const QList<QByteArray>& items) {
        const std::optional<DealListRecord> record = readDealListRecord(items);
        return decoded(decoder, record ? dealListItems(*record) : items);
    });
}

// Compares the displayed texts, so it depends on FillOrderGrid having replaced the kind letter
// with its name. The row test comes first and keeps the header from being read as an order.
bool IsCancellable(const StringGrid& grid, int row)
{
    return row >= 1 && grid.cell(col(OrderColumn::Status), row) == u"已报" &&
           grid.cell(col(OrderColumn::Kind), row) != u"撤单";
}

// Does not check the row itself; the caller should have asked IsCancellable first.
OrderTicket CancelTicket(const StringGrid& grid, int row)
{
    OrderTicket ticket;
    ticket.side = OrderSide::Cancel;
    ticket.code = grid.cell(col(OrderColumn::Code), row);
    ticket.name = grid.cell(col(OrderColumn::Name), row);
    ticket.priceText = grid.cell(col(OrderColumn::Price), row);
    ticket.quantityText = grid.cell(col(OrderColumn::Quantity), row);
    // Built from the ticket's own fields, so the message and the ticket cannot differ. The
    // contract number goes only into the message.
    ticket.message = BuildCancelMessage(ticket.code, ticket.name, ticket.priceText, ticket.quantityText,
                                        grid.cell(col(OrderColumn::Contract), row));
    return ticket;
}

QString CancelSubmittedText()
{
    return QStringLiteral("撤单已提交");
}

} // namespace morlix
