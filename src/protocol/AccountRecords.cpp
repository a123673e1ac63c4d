/*
 * Converts account records between structs and the comma-separated texts of the protocol, keeping
 * each figure as text. Writers join the items in a fixed order, and readers split them and fill
 * the struct by position, so struct, item list and reader must change together. Readers return
 * nullopt for a body they refuse, and leave it to the caller what then happens to the old figures.
 */
#include "protocol/AccountRecords.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "protocol/RecordText.h"

#include <cmath>
#include <limits>

namespace morlix {

namespace {

constexpr qsizetype codeLength = 6;

// The fallback is NaN because zero is a real amount and could not be told from a failed read.
bool isNumber(QByteArrayView text)
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    return !std::isnan(readDouble(fromGbk(text), notANumber));
}

bool isStockCode(QByteArrayView text)
{
    if (text.size() != codeLength)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Copies each item, so the result stays valid after the split text is gone; callers pass local or
// temporary texts.
QList<QByteArray> commaItems(QByteArrayView text)
{
    QList<QByteArray> items;
    for (QByteArrayView item : splitRecordText(text, ','))
        items.append(item.toByteArray());
    return items;
}

} // namespace

QByteArray writeMoneyRecord(const MoneyRecord& record)
{
    return record.available + ',' + record.totalAssets;
}

std::optional<MoneyRecord> readMoneyRecord(QByteArrayView body)
{
    const qsizetype comma = body.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    // The second part runs to the end, so a further comma lands in totalAssets and must pass the
    // number test there.
    MoneyRecord record{body.first(comma).toByteArray(), body.sliced(comma + 1).toByteArray()};
    if (!isNumber(record.available) || !isNumber(record.totalAssets))
        return std::nullopt;
    return record;
}

QByteArray writeStocksRecords(const QList<StocksRecord>& records)
{
    QList<QByteArray> texts;
    texts.reserve(records.size());
    for (const StocksRecord& record : records) {
        QByteArray text = record.code;
        for (const std::optional<QByteArray>* item : {&record.name, &record.sellable, &record.buyCost}) {
            // Items are known by position alone, so writing stops at the first absent one.
            // Skipping an absent name would make the sellable quantity read as the name.
            if (!*item)
                break;
            text.append(',').append(**item);
        }
        texts.append(std::move(text));
    }
    return joinRecords(texts, '|');
}

std::optional<QList<StocksRecord>> readStocksRecords(QByteArrayView body)
{
    // An empty body is a valid list without records, distinct from the nullopt of a refused body.
    if (body.isEmpty())
        return QList<StocksRecord>();
    QList<QByteArrayView> lines = splitRecordText(body, '|');
    // Drops at most two empty lines from the end; a third stays and becomes an empty record, as
    // does an empty line in the middle.
    for (int trailing = 0; trailing < 2 && !lines.isEmpty() && lines.last().isEmpty(); ++trailing)
        lines.removeLast();
    QList<StocksRecord> records;
    records.reserve(lines.size());
    for (QByteArrayView line : lines) {
        // Trimmed as the decoded text is, ideographic blanks included.
        const QByteArray text = toGbk(fromGbk(line).trimmed());
        if (text.isEmpty()) {
            records.append(StocksRecord());
            continue;
        }
        const QList<QByteArray> items = commaItems(text);
        // One record without a valid code refuses the whole body, including the records already
        // read.
        if (!isStockCode(items.first()))
            return std::nullopt;
        StocksRecord record{items.first(), {}, {}, {}};
        std::optional<QByteArray>* fields[] = {&record.name, &record.sellable, &record.buyCost};
        // The bound of 3 matches the fields array. "600000,A" sets the name and leaves sellable
        // and buyCost absent; items after the fourth are ignored.
        for (qsizetype i = 1; i < items.size() && i <= 3; ++i)
            *fields[i - 1] = items[i];
        records.append(std::move(record));
    }
    return records;
}

// This order is the wire order, and readHoldingRecord takes the same positions back.
QList<QByteArray> holdingItems(const HoldingRecord& r)
{
    return {r.code,          r.name,          r.quantity, r.sellable,    r.buyCost,   r.profitCost, r.last,
            r.changePercent, r.profitPercent, r.profit,   r.marketValue, r.breakEven, r.state};
}

// Items are joined without escaping, so none may contain a comma, nor a semicolon when the row
// goes through writeHoldingRows.
QByteArray writeHoldingRecord(const HoldingRecord& record)
{
    return holdingItems(record).join(',');
}

QByteArray writeHoldingRows(const QList<HoldingRecord>& records)
{
    QList<QByteArray> rows;
    rows.reserve(records.size());
    for (const HoldingRecord& record : records)
        rows.append(writeHoldingRecord(record));
    return rows.join(';');
}

std::optional<HoldingRecord> readHoldingRecord(QByteArrayView row)
{
    const QList<QByteArray> items = commaItems(withoutBlanks(row));
    // Guards the fixed indices up to 12 below.
    if (items.size() < holdingItemCount)
        return std::nullopt;
    return HoldingRecord{items[0], items[1], items[2], items[3],  items[4],  items[5], items[6],
                         items[7], items[8], items[9], items[10], items[11], items[12]};
}

// The order matches the declaration order of FundFigures, on which the positional initialization
// in readFundFigures relies.
QList<QByteArray> fundFigureItems(const FundFigures& f)
{
    return {f.available, f.totalAssets, f.dailyAverageGain, f.dayGain, f.weekGain,   f.monthGain,
            f.gainRate,  f.successRate, f.turnoverRate,     f.rank,    f.rankChange, f.position,
            f.rating};
}

QByteArray writeFundFigures(const FundFigures& figures)
{
    return fundFigureItems(figures).join(',');
}

// Takes items that are already split, unlike readHoldingRecord, and checks their number but not
// whether they are numeric.
std::optional<FundFigures> readFundFigures(const QList<QByteArray>& items)
{
    if (items.size() < fundFigureCount)
        return std::nullopt;
    return FundFigures{items[0], items[1], items[2], items[3],  items[4],  items[5], items[6],
                       items[7], items[8], items[9], items[10], items[11], items[12]};
}

} // namespace morlix
