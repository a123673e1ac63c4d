// The stocks.dll reply body, read by the protocol's reader and applied to the holdings, sellable and
// quote grids: every record read has a six-digit code or none; a damaged reply touches no grid; a
// reply that is taken leaves the three grids with matching row counts.
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "protocol/AccountRecords.h"
#include "trading/Holdings.h"

#include <cstdint>
#include <cstdlib>

namespace {

QList<QStringList> snapshot(const morlix::StringGrid& grid)
{
    QList<QStringList> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.append(grid.rowTexts(row));
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morlix;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (const std::optional<QList<StocksRecord>> records = readStocksRecords(bytes)) {
        for (const StocksRecord& record : *records) {
            if (!record.code.isEmpty() && record.code.size() != 6)
                std::abort();
            if (record.code.isEmpty() && (record.name || record.sellable || record.buyCost))
                std::abort();
        }
    }

    StringGrid stock;
    StringGrid sale;
    StringGrid hold(quoteColumnCount, 3);
    SetupHoldingsGrid(stock);
    FillHoldingsGrid(stock, {QStringLiteral("600000,A,100,100,1,1"), QStringLiteral("000001,B,200,200,2,2")});
    SetupSaleStocksGrid(sale);
    hold.setRowTexts(1, {QStringLiteral("600000"), QStringLiteral("甲")});
    const auto stockBefore = snapshot(stock);
    const auto saleBefore = snapshot(sale);
    const auto holdBefore = snapshot(hold);

    const StocksReplyResult result = ApplyStocksReply(fromGbk(bytes), stock, sale, hold);
    if (!result.applied) {
        if (snapshot(stock) != stockBefore || snapshot(sale) != saleBefore || snapshot(hold) != holdBefore)
            std::abort();
        return 0;
    }
    if (sale.rowCount() < 2 || stock.rowCount() < 2 || stock.rowCount() != hold.rowCount())
        std::abort();
    if (sale.rowCount() > 2 && sale.rowCount() != stock.rowCount())
        std::abort();
    if (result.holdingCodes != stock.columnTexts(col(HoldingColumn::Code)))
        std::abort();
    RecalcHoldings(stock, hold);
    return 0;
}
