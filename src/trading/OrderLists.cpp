#include "trading/OrderLists.h"

#include "common/StringGrid.h"
#include "protocol/DefineUnit.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"

namespace morlix {

namespace {

// A list without records keeps the header and one empty row, as a grid with a header row always has
// a row below it.
void fillRows(StringGrid& grid, const QList<QStringList>& records)
{
    const GridUpdateBatch batch(grid);
    if (records.isEmpty()) {
        ResetListGrid(grid);
        return;
    }
    grid.setRowCount(static_cast<int>(records.size()) + 1);
    for (int i = 0; i < records.size(); ++i) {
        grid.clearRow(i + 1);
        grid.setRowTexts(i + 1, records.at(i));
    }
}

} // namespace

void SetupOrderGrid(StringGrid& grid)
{
    grid.setColumnCount(orderColumnCount);
    grid.setRowCount(1);
    grid.setRowCommaText(
        0, u"合同号,股票代码,股票名称,类别,委托价格,委托数量,委托时间,成交价格,成交时间,状态,操作");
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

void ResetListGrid(StringGrid& grid)
{
    grid.setRowCount(2);
    grid.clearRow(1);
}

QList<QStringList> ParseListBody(const QString& body)
{
    QString text = body;
    text.remove(u' ');
    QList<QStringList> records;
    for (QStringView record : QStringView(text).tokenize(u';')) {
        for (QStringView line : record.tokenize(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (!line.isEmpty())
                records.append(line.toString().split(u','));
        }
    }
    return records;
}

void FillOrderGrid(StringGrid& grid, const QList<QStringList>& records)
{
    QList<QStringList> named = records;
    for (QStringList& items : named) {
        if (items.size() < col(OrderColumn::Action))
            continue;
        QString& kind = items[col(OrderColumn::Kind)];
        if (kind == u"r" || kind == u"c" || kind == u"d")
            kind = OrderKindName(kind.at(0).toLatin1());
    }
    fillRows(grid, named);
}

void FillDealGrid(StringGrid& GridDeal, const QList<QStringList>& records)
{
    fillRows(GridDeal, records);
}

bool IsCancellable(const StringGrid& grid, int row)
{
    return row >= 1 && grid.cell(col(OrderColumn::Status), row) == u"已报" &&
           grid.cell(col(OrderColumn::Kind), row) != u"撤单";
}

OrderTicket CancelTicket(const StringGrid& grid, int row)
{
    OrderTicket ticket;
    ticket.side = OrderSide::Cancel;
    ticket.code = grid.cell(col(OrderColumn::Code), row);
    ticket.name = grid.cell(col(OrderColumn::Name), row);
    ticket.priceText = grid.cell(col(OrderColumn::Price), row);
    ticket.quantityText = grid.cell(col(OrderColumn::Quantity), row);
    ticket.message =
        BuildOrderMessage(OrderKindCancel, ticket.code, ticket.name, ticket.priceText, ticket.quantityText) +
        u',' + grid.cell(col(OrderColumn::Contract), row);
    return ticket;
}

QString CancelSubmittedText()
{
    return QStringLiteral("撤单已提交");
}

} // namespace morlix
