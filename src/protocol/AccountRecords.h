#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace morlix {

// The account's funds and holdings as money.dll, stocks.dll and the profile reply of userinfo.dll
// carry them. The client shows the figures as they came (a price "9.5" stays "9.5"), so the records
// keep the texts; both ends read them as numbers where they compute.

// money.dll: the available funds, then the total assets.
struct MoneyRecord
{
    QByteArray available;
    QByteArray totalAssets;

    friend bool operator==(const MoneyRecord&, const MoneyRecord&) = default;
};
QByteArray writeMoneyRecord(const MoneyRecord& record);
// Split at the first comma; nothing without one or when either part is not a decimal number, so a
// damaged reply changes no figure.
std::optional<MoneyRecord> readMoneyRecord(QByteArrayView body);

// One record of stocks.dll: a stock that can be sold. A record may stop short; the items it lacks
// are absent, never made up.
struct StocksRecord
{
    QByteArray code; // six digits; empty for an empty record
    std::optional<QByteArray> name;
    std::optional<QByteArray> sellable;
    std::optional<QByteArray> buyCost;

    friend bool operator==(const StocksRecord&, const StocksRecord&) = default;
};
// Records joined by "|"; a list without records is one blank.
QByteArray writeStocksRecords(const QList<StocksRecord>& records);
// Records ended by "|" (an empty last record, or two, add none), each trimmed; an empty one is kept
// as an empty record. Nothing when a record does not begin with a six-digit code: the body is then
// something else or was cut off.
std::optional<QList<StocksRecord>> readStocksRecords(QByteArrayView body);

// One held stock of the profile reply: the thirteen items of the client's holdings grid.
struct HoldingRecord
{
    QByteArray code;
    QByteArray name;
    QByteArray quantity;
    QByteArray sellable;
    QByteArray buyCost;
    QByteArray profitCost;
    QByteArray last;
    QByteArray changePercent;
    QByteArray profitPercent;
    QByteArray profit;
    QByteArray marketValue;
    QByteArray breakEven;
    QByteArray state; // "正常" or "停牌"

    friend bool operator==(const HoldingRecord&, const HoldingRecord&) = default;
};
inline constexpr qsizetype holdingItemCount = 13;
QByteArray writeHoldingRecord(const HoldingRecord& record);
// The holdings segment of the profile reply: rows joined by ";".
QByteArray writeHoldingRows(const QList<HoldingRecord>& records);
// Blanks removed; nothing for fewer than thirteen items, and items after the thirteenth are not read.
std::optional<HoldingRecord> readHoldingRecord(QByteArrayView row);
QList<QByteArray> holdingItems(const HoldingRecord& record);

// The thirteen fund figures of the profile reply, in the order of the client's funds grid after the
// initial capital.
struct FundFigures
{
    QByteArray available;
    QByteArray totalAssets;
    QByteArray dailyAverageGain;
    QByteArray dayGain;
    QByteArray weekGain;
    QByteArray monthGain;
    QByteArray gainRate;
    QByteArray successRate;
    QByteArray turnoverRate;
    QByteArray rank;
    QByteArray rankChange;
    QByteArray position; // with its "%"
    QByteArray rating;

    friend bool operator==(const FundFigures&, const FundFigures&) = default;
};
inline constexpr qsizetype fundFigureCount = 13;
QList<QByteArray> fundFigureItems(const FundFigures& figures);
// The fund segment of the profile reply: the items joined by ",".
QByteArray writeFundFigures(const FundFigures& figures);
// Nothing for fewer than thirteen items; items after the thirteenth are not read.
std::optional<FundFigures> readFundFigures(const QList<QByteArray>& items);

} // namespace morlix
