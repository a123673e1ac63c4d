/*
 * Fills the two-column funds grid and formats its values for display. The cells keep the texts as
 * received; MoneyDisplayText rounds them only when they are shown.
 */
#include "trading/FundsGrid.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "protocol/AccountRecords.h"

namespace morlix {

void SetupMoneyGrid(StringGrid& GridMoney)
{
    GridMoney.setColumnCount(2);
    GridMoney.setRowCount(moneyGridRows);
    GridMoney.setColumnCommaText(0, u"项目,初始资金,可用资金,资产总值,日均盈利,日盈利,周盈利,月盈利,盈利率,"
                                    u"成功率,周转率,排名,升降,仓位,评级");
    FillMoneyValues(GridMoney, {}, {});
}

void FillMoneyValues(StringGrid& GridMoney, const QString& initialCapital, const QStringList& moneyValues)
{
    // The heading and the initial capital come first, so the first of moneyValues lands in the
    // available funds row.
    QStringList items{QStringLiteral("　　　　值"), initialCapital};
    items.append(moneyValues);
    GridMoney.setColumnTexts(moneyValueColumn, items);
}

QString MoneyDisplayText(const StringGrid& GridMoney, int row)
{
    const QString text = GridMoney.cell(moneyValueColumn, row);
    const int rows = GridMoney.rowCount();
    // With 15 rows, one for each label, rows 1 to 10 are shown as amounts, 11 and 12 as whole
    // numbers, and the header and the last two unchanged.
    if (row < 1 || row >= rows - 2)
        return text;
    if (row <= rows - 5)
        return formatAmount(readDouble(text));
    return formatWhole(readDouble(text));
}

std::optional<MoneyReply> ParseMoneyReply(const QString& body)
{
    const std::optional<MoneyRecord> record = readMoneyRecord(toGbk(body));
    if (!record)
        return std::nullopt;
    return MoneyReply{fromGbk(record->available), fromGbk(record->totalAssets)};
}

void ApplyMoneyReply(StringGrid& GridMoney, const MoneyReply& reply)
{
    // Only these two cells change; the other values stay from the last full fill.
    GridMoney.setCell(moneyValueColumn, availableFundsRow, reply.available);
    GridMoney.setCell(moneyValueColumn, totalAssetsRow, reply.totalAssets);
}

} // namespace morlix
