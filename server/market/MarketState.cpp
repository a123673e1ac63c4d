/*
 * Supplies the market with display texts and trading dates, reads accounts and holdings, and does
 * the arithmetic that values and ranks them. The readers run on the caller's PreparedQueries and
 * return an empty optional when a query fails. Ranking takes two steps: allAssets totals funds and
 * holdings at the board's reference prices, then rankOf places one account within that map.
 * Nothing here keeps state between calls.
 */
#include "MarketState.h"

#include "common/GbkCodec.h"

#include <algorithm>

namespace morlix::server {

QByteArray statusName(int status)
{
    switch (status) {
    case Reported:
        return toGbk(u"已报");
    case Filled:
        return toGbk(u"已成");
    case Cancelled:
        return toGbk(u"已撤");
    // Any value outside OrderStatus ends up with this text.
    default:
        return toGbk(u"废单");
    }
}

QByteArray ratingName(int level)
{
    static const char16_t* const names[] = {u"初段", u"一段", u"二段", u"三段", u"四段",
                                            u"五段", u"六段", u"七段", u"八段", u"九段"};
    // Levels outside 0 to 9 take the nearest end: -1 reads as 0, and 12 as 9.
    return toGbk(names[std::clamp(level, 0, 9)]);
}

QDate nextTradingDay(QDate day)
{
    // The step comes before the test, so the result is later than the given day even if that is
    // itself a trading day.
    do {
        day = day.addDays(1);
    } while (!isTradingDay(day));
    return day;
}

QDate tradingDayAt(const QDateTime& now)
{
    const QDate today = now.date();
    // The limit is exclusive: at exactly 16:30 a trading day already gives way to the next one.
    return isTradingDay(today) && now.time() < QTime(16, 30) ? today : nextTradingDay(today);
}

QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

QByteArray timeText(const QDateTime& when)
{
    return when.time().toString(QStringLiteral("hh:mm:ss")).toLatin1();
}

double percentOf(double part, double base)
{
    // 5 of 200 gives 2.5; a zero or negative base gives 0 instead of a division.
    return base > 0 ? part * 100.0 / base : 0.0;
}

namespace {

QString noAccountText()
{
    return QStringLiteral("没有找到您的资金帐户，请重新登录！");
}

} // namespace

std::optional<AccountRow> readAccount(PreparedQueries& sql, qint64 accountId, QString& error)
{
    const Result<SqlRows*> q = sql.run(
        QStringLiteral("SELECT initial, available, frozen, days, day_gain, week_gain, month_gain, prev_rank,"
                       " level, sells, wins, traded_amount FROM mk_account WHERE account_id = ?"),
        {accountId});
    if (!q) {
        error = q.error();
        return std::nullopt;
    }
    if (!(*q)->next()) {
        error = noAccountText();
        return std::nullopt;
    }
    AccountRow a;
    // Values are read by position, so these indexes must follow the order of the SELECT list.
    a.initial = (*q)->value(0).toDouble();
    a.available = (*q)->value(1).toDouble();
    a.frozen = (*q)->value(2).toDouble();
    a.days = (*q)->value(3).toInt();
    a.dayGain = (*q)->value(4).toDouble();
    a.weekGain = (*q)->value(5).toDouble();
    a.monthGain = (*q)->value(6).toDouble();
    a.prevRank = (*q)->value(7).toInt();
    a.level = (*q)->value(8).toInt();
    a.sells = (*q)->value(9).toInt();
    a.wins = (*q)->value(10).toInt();
    a.tradedAmount = (*q)->value(11).toDouble();
    (*q)->finish();
    return a;
}

std::optional<QList<HoldingRow>> readHoldings(PreparedQueries& sql, qint64 accountId)
{
    const Result<SqlRows*> q =
        sql.run(QStringLiteral("SELECT code, quantity, sellable, buy_cost, pl_cost FROM mk_holding"
                               " WHERE account_id = ? ORDER BY code"),
                {accountId});
    // Failure is an empty optional, while an account without holdings gets an empty list.
    if (!q)
        return std::nullopt;
    QList<HoldingRow> rows;
    while ((*q)->next())
        rows.append({(*q)->value(0).toByteArray(), (*q)->value(1).toLongLong(), (*q)->value(2).toLongLong(),
                     (*q)->value(3).toDouble(), (*q)->value(4).toDouble()});
    (*q)->finish();
    return rows;
}

double marketValue(const QuoteBoard& board, const QList<HoldingRow>& holdings)
{
    double value = 0.0;
    for (const HoldingRow& h : holdings) {
        // Prices count thousandths: 200 shares at 12340 add 2468.0. A code the board lacks adds
        // nothing.
        if (const SecurityQuote* quote = board.find(h.code))
            value += static_cast<double>(h.quantity) * static_cast<double>(quote->reference()) / 1000.0;
    }
    return value;
}

std::optional<QHash<qint64, double>> allAssets(PreparedQueries& sql, const QuoteBoard& board)
{
    QHash<qint64, double> assets;
    const Result<SqlRows*> accounts =
        sql.run(QStringLiteral("SELECT account_id, available + frozen FROM mk_account"), {});
    if (!accounts)
        return std::nullopt;
    while ((*accounts)->next())
        assets.insert((*accounts)->value(0).toLongLong(), (*accounts)->value(1).toDouble());
    (*accounts)->finish();
    const Result<SqlRows*> holdings =
        sql.run(QStringLiteral("SELECT account_id, code, quantity FROM mk_holding"), {});
    if (!holdings)
        return std::nullopt;
    while ((*holdings)->next()) {
        if (const SecurityQuote* quote = board.find((*holdings)->value(1).toByteArray())) {
            // An account with holdings but no entry yet starts here from 0.
            assets[(*holdings)->value(0).toLongLong()] +=
                static_cast<double>((*holdings)->value(2).toLongLong()) *
                static_cast<double>(quote->reference()) / 1000.0;
        }
    }
    (*holdings)->finish();
    return assets;
}

int rankOf(const QHash<qint64, double>& assets, qint64 accountId)
{
    // An account absent from the map ranks as if it had 0.
    const double mine = roundCents(assets.value(accountId));
    int rank = 1;
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        // Only a strictly larger total moves the rank, so equals share it: 300, 200, 200, 100 rank
        // 1, 2, 2, 4.
        if (roundCents(it.value()) > mine)
            ++rank;
    }
    return rank;
}

} // namespace morlix::server
