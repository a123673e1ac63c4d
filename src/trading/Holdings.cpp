/*
 * Fills the holdings grid and the sellable list from the service's records and values the holdings
 * at the quotes in GridHold. The grids are the only store: each step reads back the cells an
 * earlier one wrote, so the code, quantity and profit cost must be in GridStock before
 * RecalcHoldings can value a row. FillHoldingsGrid and ApplyStocksReply hand back the code column,
 * from which the quotes are requested. Quotes are tied to holdings by code, with the same row
 * number tried first, because the grids can differ for a while after a reply.
 */
#include "trading/Holdings.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"
#include "protocol/AccountRecords.h"
#include "protocol/FeeRates.h"

#include <QHash>

namespace morlix {

namespace {

// Serves only rows that do not parse as a holdings record, whose items are split at the commas as
// they stand. It removes every blank, also those inside a name.
QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

// Red above zero, green below; zero leaves the colour as it was.
void colourBySign(StringGrid& grid, int column, int row, double value)
{
    if (value < 0)
        grid.setFontColor(column, row, GridColors::green);
    else if (value > 0)
        grid.setFontColor(column, row, GridColors::red);
}

// The row of a holdings record: its thirteen items, or the items of a shorter row as they came.
QStringList holdingRowTexts(GbkDecoder& decoder, const QString& row)
{
    const QByteArray bytes = toGbk(row);
    const std::optional<HoldingRecord> record = readHoldingRecord(bytes);
    if (!record)
        return withoutSpaces(row).split(u',');
    QStringList texts;
    texts.reserve(holdingItemCount);
    for (const QByteArray& item : holdingItems(*record))
        texts.append(decoder.decode(item));
    return texts;
}

} // namespace

void SetupHoldingsGrid(StringGrid& GridStock)
{
    GridStock.setColumnCount(holdingColumnCount);
    GridStock.setRowCount(2);
    // The header names follow the numbering of HoldingColumn. The other functions address cells by
    // that number, so moving a column means changing both.
    GridStock.setRowCommaText(0, u"股票代码,股票名称,持股数量,可卖数量,买入成本,盈亏成本,现价,涨跌幅%,盈亏率%"
                                 u",累计盈亏,股票市值,保本价,状态");
    GridStock.clearRow(1);
}

void SetupSaleStocksGrid(StringGrid& GridSaleStocks)
{
    GridSaleStocks.setColumnCount(saleColumnCount);
    GridSaleStocks.setRowCount(2);
    GridSaleStocks.setRowCommaText(0, u"股票代码,股票名称,可卖数量,买入价");
    GridSaleStocks.clearRow(1);
}

QStringList FillHoldingsGrid(StringGrid& GridStock, const QStringList& holdings)
{
    const GridUpdateBatch batch(GridStock);
    // The grid keeps its blank data row when nothing is held, which is why StockCount has to look
    // into row 1 before it counts it.
    if (holdings.isEmpty()) {
        GridStock.setRowCount(2);
        GridStock.clearRow(1);
    } else {
        GbkDecoder decoder;
        GridStock.setRowCount(static_cast<int>(holdings.size()) + 1);
        for (int i = 0; i < holdings.size(); ++i) {
            // A short record fills only its first columns. Clearing the row first removes the
            // figures of the stock that stood there before.
            GridStock.clearRow(i + 1);
            GridStock.setRowTexts(i + 1, holdingRowTexts(decoder, holdings.at(i)));
        }
    }
    return GridStock.columnTexts(col(HoldingColumn::Code));
}

// With 5 rows the result is 4. With 2 rows the code cell decides between 0 and 1, because an empty
// list has two rows as well. The lower bound of 0 covers a grid without any row.
int StockCount(const StringGrid& GridStock)
{
    const int rows = GridStock.rowCount();
    if (rows == 2)
        return GridStock.cell(col(HoldingColumn::Code), 1).isEmpty() ? 0 : 1;
    return std::max(rows - 1, 0);
}

QString StockCountText(int count)
{
    return QStringLiteral("股票个数：%1").arg(count);
}

// Compares only equal row numbers and does not search, so a quote standing in another row leaves
// the name as it is. Names that already agree are skipped before the codes are compared.
void TakeQuoteNames(StringGrid& GridStock, const StringGrid& GridHold, int count)
{
    const GridUpdateBatch batch(GridStock);
    for (int row = 1; row <= count; ++row) {
        const QString quoteName = GridHold.cell(col(QuoteColumn::Name), row);
        if (quoteName.isEmpty() || quoteName == GridStock.cell(col(HoldingColumn::Name), row))
            continue;
        if (GridHold.cell(col(QuoteColumn::Code), row) != GridStock.cell(col(HoldingColumn::Code), row))
            continue;
        GridStock.setCell(col(HoldingColumn::Name), row, quoteName);
    }
}

// Works row by row from the texts in the cells. Profit is measured against ProfitCost, not
// BuyCost. For 1000 shares with a profit cost of 10.00 and a last price of 11.00 the rate is 10
// percent, the profit 1000 and the market value 11000.
double RecalcHoldings(StringGrid& GridStock, const StringGrid& GridHold)
{
    // The quote grid polls the holdings' own code list, so a holding's quote is usually in its own
    // row; the index by code is built only when one is not. (A code listed twice has the same quote
    // in both rows.)
    QHash<QString, int> quoteRows;
    const auto quoteRowOf = [&](const QString& code, int row) {
        if (!code.isEmpty() && GridHold.cell(col(QuoteColumn::Code), row) == code)
            return row;
        // An empty hash means the index has not been built yet, so the first holding out of place
        // pays for it and later ones reuse it.
        if (quoteRows.isEmpty()) {
            quoteRows.reserve(GridHold.rowCount());
            // Runs from the last row up because insert replaces an earlier entry: for a code
            // listed twice the topmost row remains in the index.
            for (int q = GridHold.rowCount() - 1; q >= 1; --q)
                quoteRows.insert(GridHold.cell(col(QuoteColumn::Code), q), q);
        }
        return quoteRows.value(code, -1);
    };

    const GridUpdateBatch batch(GridStock);
    double total = 0.0;
    for (int row = 1; row < GridStock.rowCount(); ++row) {
        const QString code = GridStock.cell(col(HoldingColumn::Code), row);
        const int q = quoteRowOf(code, row);
        // Covers the -1 of a code that is not in the quote grid. The row keeps its old figures and
        // adds nothing to the total.
        if (q < 1)
            continue;

        const QString changeText = GridHold.cell(col(QuoteColumn::ChangePercent), q);
        const QString lastText = GridHold.cell(col(QuoteColumn::Last), q);
        // The quote's own texts are copied unformatted, before the checks below, so a row that
        // cannot be valued still shows what the quote grid has.
        GridStock.setCell(col(HoldingColumn::Last), row, lastText);
        GridStock.setCell(col(HoldingColumn::ChangePercent), row, changeText);
        const double change = readDouble(changeText, -1.0);
        colourBySign(GridStock, col(HoldingColumn::Last), row, change);
        colourBySign(GridStock, col(HoldingColumn::ChangePercent), row, change);

        const int quantity = readInt(GridStock.cell(col(HoldingColumn::Quantity), row));
        const double price = readDouble(lastText, -1.0);
        const double cost = readDouble(GridStock.cell(col(HoldingColumn::ProfitCost), row), -1.0);
        // -1.0 marks a price or cost that could not be read. Such a row, like one without shares,
        // is not valued and does not enter the total.
        if (price == -1.0 || cost == -1.0 || quantity == 0) {
            // Relies on ProfitPercent to BreakEven being neighbours, columns 8 to 11. A column put
            // between them in HoldingColumn would be zeroed as well.
            for (int c = col(HoldingColumn::ProfitPercent); c <= col(HoldingColumn::BreakEven); ++c)
                GridStock.setCell(c, row, QStringLiteral("0"));
            continue;
        }
        // A holding that cost nothing has no profit rate; its other figures still count.
        if (cost == 0.0) {
            GridStock.setCell(col(HoldingColumn::ProfitPercent), row, QStringLiteral("----"));
        } else {
            const double percent = (price - cost) * 100.0 / cost;
            GridStock.setCell(col(HoldingColumn::ProfitPercent), row, formatPrice(percent));
            colourBySign(GridStock, col(HoldingColumn::ProfitPercent), row, percent);
        }
        // With a cost of zero the whole market value is profit.
        GridStock.setCell(col(HoldingColumn::Profit), row, formatAmount((price - cost) * quantity));
        const double value = quantity * price;
        GridStock.setCell(col(HoldingColumn::MarketValue), row, formatAmount(value));
        // Adds the unrounded value, so the total does not collect the rounding of the single
        // cells.
        total += value;
        // The price at which a sale just returns the cost: the profit cost raised by the rate that
        // belongs to the code.
        GridStock.setCell(col(HoldingColumn::BreakEven), row,
                          formatPrice(cost * (1.0 + breakEvenRateOfCode(code))));
    }
    return total;
}

QString MarketValueText(double total)
{
    return QStringLiteral("市值合计：%1元").arg(formatAmount(total));
}

// Parses the whole body before it changes a cell, so a damaged reply ends with applied false and
// the grids as they were. GridSaleStocks is rebuilt from the reply, while GridStock keeps the
// figures of each row whose code stays the same.
StocksReplyResult ApplyStocksReply(const QString& body, StringGrid& GridStock, StringGrid& GridSaleStocks,
                                   StringGrid& GridHold)
{
    const std::optional<QList<StocksRecord>> read = readStocksRecords(toGbk(body));
    if (!read)
        return {};
    const QList<StocksRecord>& records = *read;

    const GridUpdateBatch stockBatch(GridStock);
    const GridUpdateBatch saleBatch(GridSaleStocks);
    // A valid reply without records empties only the sellable list. GridStock and GridHold keep
    // their rows, and the result still counts as applied.
    if (records.isEmpty()) {
        GridSaleStocks.setRowCount(2);
        GridSaleStocks.clearRow(1);
        return {true, GridStock.columnTexts(col(HoldingColumn::Code))};
    }

    const int rows = static_cast<int>(records.size()) + 1;
    GridSaleStocks.setRowCount(rows);
    GridStock.setRowCount(rows);
    // The quote grid gets the same number of rows, so that a holding and its quote can stand in
    // the same row.
    GridHold.setRowCount(rows);
    GbkDecoder decoder;
    for (int i = 0; i < records.size(); ++i) {
        const int row = i + 1;
        const StocksRecord& record = records.at(i);
        GridSaleStocks.clearRow(row);
        if (record.code.isEmpty())
            continue;
        const QString code = QString::fromLatin1(record.code);
        // This comparison has to come before the new code is written. Afterwards the codes would
        // always agree and the previous stock's figures would stay in the row.
        if (GridStock.cell(col(HoldingColumn::Code), row) != code)
            GridStock.clearRow(row);
        GridStock.setCell(col(HoldingColumn::Code), row, code);
        GridSaleStocks.setCell(col(SaleColumn::Code), row, code);
        // The items after the code are optional and come in a fixed order. The first one missing
        // ends the record, and its remaining cells in GridStock keep what they hold.
        if (!record.name)
            continue;
        const QString quoteName = GridHold.cell(col(QuoteColumn::Name), row);
        // The quote's name is preferred to the one in the reply, but only if the quote row already
        // belongs to this code. After a change of holdings it may still show the former stock.
        const bool quoteOfThisStock = GridHold.cell(col(QuoteColumn::Code), row) == code;
        GridStock.setCell(col(HoldingColumn::Name), row,
                          quoteOfThisStock && !quoteName.isEmpty() ? quoteName
                                                                   : decoder.decode(*record.name));
        // Copied from GridStock and not from the record, so both lists show the same name
        // whichever source was chosen.
        GridSaleStocks.setCell(col(SaleColumn::Name), row, GridStock.cell(col(HoldingColumn::Name), row));
        if (!record.sellable)
            continue;
        const QString sellable = decoder.decode(*record.sellable);
        GridStock.setCell(col(HoldingColumn::Sellable), row, sellable);
        GridSaleStocks.setCell(col(SaleColumn::Sellable), row, sellable);
        if (!record.buyCost)
            continue;
        const QString buyCost = decoder.decode(*record.buyCost);
        GridStock.setCell(col(HoldingColumn::BuyCost), row, buyCost);
        GridSaleStocks.setCell(col(SaleColumn::BuyCost), row, buyCost);
    }
    return {true, GridStock.columnTexts(col(HoldingColumn::Code))};
}

} // namespace morlix
