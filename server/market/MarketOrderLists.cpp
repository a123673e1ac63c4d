/*
 * Lists the orders and the deals of one account for the current trade day. Both methods load the
 * market, make sure the account can be read, select the rows by account and day, and turn each row
 * into a record with the stock's name and decimals from the board. A code that is not on the board
 * keeps its row, with an empty name and two decimals.
 */
#include "MarketState.h"

#include "common/GbkCodec.h"
#include "protocol/OrderListRecords.h"

namespace morlix::server {

// Type "0" asks for the whole day's orders and "1" for those that can still be cancelled; anything
// else is refused before the database is touched.
Result<QByteArray> Market::entrustReply(qint64 accountId, const QByteArray& type)
{
    using R = Result<QByteArray>;
    if (type != "0" && type != "1")
        return R::failure(QStringLiteral("委托列表类型不正确！"));
    if (Status loaded = ensureLoaded(); !loaded)
        return R::failure(loaded.error());
    PreparedQueries& sql = m_state->sql;
    QString error;
    // The account's values are not used. The read makes an unknown account an error, where the
    // query below would give it an empty list.
    if (!readAccount(sql, accountId, error))
        return R::failure(error);
    const Result<SqlRows*> q = sql.run(
        QStringLiteral("SELECT id, code, kind, price, quantity, order_time, deal_price, deal_time, status"
                       " FROM mk_order WHERE account_id = ? AND trade_day = ? ORDER BY id"),
        {accountId, dayText(m_state->tradeDay)});
    if (!q)
        return R::failure(loggedDatabaseFailure().error());
    const bool openOnly = type == "1";
    QList<QByteArray> records;
    while ((*q)->next()) {
        const QByteArray kind = (*q)->value(2).toByteArray();
        const int status = (*q)->value(8).toInt();
        // A cancellation is stored as an order row of its own with kind "d". The full list shows
        // it beside the order it cancelled, while the open list leaves it out.
        if (openOnly && (status != Reported || kind == "d"))
            continue;
        const QByteArray code = (*q)->value(1).toByteArray();
        const SecurityQuote* quote = m_state->board.find(code);
        const int decimals = quote ? quote->decimals() : 2;
        // Filled by position. An order entered to rest is stored with a deal price of 0, and that
        // is formatted like any other price.
        const OrderListRecord record = {
            (*q)->value(0).toByteArray(),
            code,
            quote ? quote->info.name : QByteArray(),
            kind,
            priceText((*q)->value(3).toLongLong(), decimals),
            (*q)->value(4).toByteArray(),
            (*q)->value(5).toByteArray(),
            priceText((*q)->value(6).toLongLong(), decimals),
            (*q)->value(7).toByteArray(),
            statusName(status),
        };
        records.append(writeOrderListRecord(record));
    }
    (*q)->finish();
    return writeListRecords(records);
}

// Reads mk_deal, where fill writes one row per deal, so resting and cancelled orders do not appear
// here.
Result<QByteArray> Market::dealReply(qint64 accountId)
{
    using R = Result<QByteArray>;
    if (Status loaded = ensureLoaded(); !loaded)
        return R::failure(loaded.error());
    PreparedQueries& sql = m_state->sql;
    QString error;
    if (!readAccount(sql, accountId, error))
        return R::failure(error);
    const Result<SqlRows*> q = sql.run(
        QStringLiteral("SELECT order_id, code, kind, order_price, quantity, pl_cost, order_time, deal_price,"
                       " deal_time, fee, yield, profit FROM mk_deal WHERE account_id = ? AND trade_day = ?"
                       " ORDER BY id"),
        {accountId, dayText(m_state->tradeDay)});
    if (!q)
        return R::failure(loggedDatabaseFailure().error());
    QList<QByteArray> records;
    while ((*q)->next()) {
        const QByteArray code = (*q)->value(1).toByteArray();
        const SecurityQuote* quote = m_state->board.find(code);
        // These decimals also shape the prices of the order and the deal, so one record shows its
        // prices to the same precision.
        const int decimals = quote ? quote->decimals() : 2;
        // Two units meet here: order and deal prices are whole thousandths and go through
        // priceText, while pl_cost is a fraction in full units and is printed directly. The fourth
        // field is the stock's price now, not at the deal, and reads 0.00 without a quote.
        const DealListRecord record = {
            (*q)->value(0).toByteArray(),
            code,
            quote ? quote->info.name : QByteArray(),
            quote ? priceText(quote->reference(), decimals) : QByteArray("0.00"),
            (*q)->value(2).toByteArray() == "r" ? toGbk(u"买入") : toGbk(u"卖出"),
            priceText((*q)->value(3).toLongLong(), decimals),
            (*q)->value(4).toByteArray(),
            QByteArray::number((*q)->value(5).toDouble(), 'f', decimals),
            (*q)->value(6).toByteArray(),
            priceText((*q)->value(7).toLongLong(), decimals),
            (*q)->value(8).toByteArray(),
            amountText((*q)->value(9).toDouble()),
            amountText((*q)->value(10).toDouble()),
            amountText((*q)->value(11).toDouble()),
        };
        records.append(writeDealListRecord(record));
    }
    (*q)->finish();
    return writeListRecords(records);
}

} // namespace morlix::server
