/*
 * Takes buy, sell and cancel orders and books the deals that follow. placeOrder wraps enterOrder,
 * which checks the message and then, in one transaction, either deals at the best opposite price
 * through fill or holds back money or shares and lets the order rest. A resting order is later
 * closed by fill with its resting flag set, or by cancelOrder, which returns what was held back.
 * The lists of resting orders change after the commit, so memory does not run ahead of the
 * database. addPriorDayHolding stands apart and books shares without an order.
 */
#include "MarketState.h"

#include "common/GbkCodec.h"
#include "protocol/OrderMessage.h"

#include <QSqlError>

namespace morlix::server {

namespace {

// The largest quantity one order may have; exactly this many is still accepted.
constexpr qint64 maxQuantity = 100'000'000;

using Reply = Result<QByteArray>;

Reply refuse(const QString& text)
{
    return Reply::failure(text);
}

Reply refuse(const Status& status)
{
    return Reply::failure(status.error());
}

// The holding of one stock, if any; false on a database failure.
bool readHolding(PreparedQueries& sql, qint64 accountId, const QByteArray& code,
                 std::optional<HoldingRow>& out)
{
    const Result<SqlRows*> q =
        sql.run(QStringLiteral("SELECT quantity, sellable, buy_cost, pl_cost FROM mk_holding"
                               " WHERE account_id = ? AND code = ?"),
                {accountId, code});
    if (!q)
        return false;
    // Having no such stock is a success with an empty out, so callers check the return value and
    // the optional separately.
    out.reset();
    if ((*q)->next())
        out = HoldingRow{code, (*q)->value(0).toLongLong(), (*q)->value(1).toLongLong(),
                         (*q)->value(2).toDouble(), (*q)->value(3).toDouble()};
    (*q)->finish();
    return true;
}

// The price an order deals at against the book now, 0 when it does not reach the best level.
Mils crossingPrice(const SecurityQuote& quote, char kind, Mils price)
{
    // An order deals at the level's price, not its own: against a best ask of 10020 a buy at 10050
    // deals at 10020, and one at 10000 gives 0. A level with volume 0 counts as empty. The volume
    // is not compared with the order's quantity, so an order deals whole or not at all.
    const Book book = QuoteBoard::bookOf(quote);
    if (kind == 'r' && book.asks[0].volume > 0 && price >= book.asks[0].price)
        return book.asks[0].price;
    if (kind == 'c' && book.bids[0].volume > 0 && price <= book.bids[0].price)
        return book.bids[0].price;
    return 0;
}

} // namespace

// A result of 0 tells enterOrder to let the order rest, which covers a closed market and an
// untradable stock as well as a price that does not reach the book.
Mils Market::dealPriceNow(const SecurityQuote& quote, char kind, Mils price) const
{
    return matchingOpen() && quote.tradable() ? crossingPrice(quote, kind, price) : 0;
}

// Reports buys and sells but not cancellations. An order that deals at once is reported twice:
// Filled from inside enterOrder, then Placed here.
Result<QByteArray> Market::placeOrder(qint64 accountId, const QByteArray& message)
{
    bool cancel = false;
    Result<QByteArray> entered = enterOrder(accountId, message, cancel);
    if (!cancel)
        reportOutcome(entered ? OrderOutcome::Placed : OrderOutcome::Refused);
    return entered;
}

// Checks that need just the message, the clock and the board come first, so most refusals open no
// transaction. From the first write on, any failure returns before the commit.
Result<QByteArray> Market::enterOrder(qint64 accountId, const QByteArray& message, bool& cancel)
{
    OrderMessage fields;
    const OrderMessageFault fault = readOrderMessage(message, fields);
    // Judged before cancel is set, so a message of unknown kind counts as a refused order in
    // placeOrder.
    if (fault == OrderMessageFault::UnknownKind)
        return refuse(QStringLiteral("委托类别不正确，只能买入、卖出或撤单！"));
    const char kind = static_cast<char>(fields.kind);
    // Set before the field count is judged, so that an incomplete cancellation is not reported as
    // a refused order.
    cancel = fields.kind == OrderKind::Cancel;
    if (fault == OrderMessageFault::WrongFieldCount)
        return refuse(QStringLiteral("委托信息不完整，请重新下单！"));
    const QDateTime now = m_clock.now();
    // Stands ahead of the cancel branch: during settlement orders can be neither placed nor
    // cancelled.
    if (inSettlementWindow(now))
        return refuse(QStringLiteral("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
    if (Status loaded = ensureLoaded(); !loaded)
        return refuse(loaded);
    if (cancel)
        return cancelOrder(accountId, fields.contract);

    // Name, market and class come from our own list, whatever the message says.
    OrderRow order;
    order.accountId = accountId;
    order.kind = kind;
    order.code = fields.code;
    // The pointer is used until after the commit, also across refreshQuotes, so the quote has to
    // keep its place on the board for that long.
    SecurityQuote* quote = m_state->board.find(order.code);
    if (!quote)
        return refuse(QStringLiteral("没有该股票代码，请重新输入！"));
    if (quote->info.kind == 'I')
        return refuse(QStringLiteral("指数不能买卖，请重新输入股票代码！"));
    if (quote->suspended)
        return refuse(QStringLiteral("该股票今日停牌，不允许委托！"));
    order.price = parsePrice(fields.price);
    // With a tick of 10, a price of 12340 passes and 12345 is refused. A text that parses to 0 or
    // less is refused here too.
    if (order.price <= 0 || order.price % quote->tick() != 0)
        return refuse(QStringLiteral("委托价格不正确，请重新输入！"));
    // The limits themselves are allowed prices; stocks without a limit skip the test.
    if (quote->limits.limited && (order.price < quote->limits.lower || order.price > quote->limits.upper))
        return refuse(QStringLiteral("委托价格超出了涨跌幅限制，请重新输入！"));
    bool numeric = false;
    order.quantity = fields.quantity.toLongLong(&numeric);
    if (!numeric || order.quantity <= 0 || order.quantity > maxQuantity)
        return refuse(QStringLiteral("输入的委托数量不正确，请重新输入！"));
    // Whole lots are asked of buyers alone: a buy of 150 shares is refused, while a sale of 150
    // goes on to the check of the holding.
    if (kind == 'r' && order.quantity % sharesPerLot != 0)
        return refuse(QStringLiteral("委托数量必须大于0且为100的整数倍，请重新输入委托数量！"));
    order.orderTime = timeText(now);

    PreparedQueries& sql = m_state->sql;
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return refuse(begun);
    Mils dealPrice = dealPriceNow(*quote, kind, order.price);
    // A price that does not cross needs no fresh quote, so a resting order skips the day lock and
    // the extra read.
    if (dealPrice > 0 && sharedStore()) {
        // The quote may be a second old here: deal at the one the market's process wrote last. An
        // order that would not deal rests, and the next step matches it against the current book.
        // The day's row is locked before the account's, in the order the market's step locks them.
        if (const Result<QDate> day = lockMarketDay(); !day)
            return refuse(day.error());
        if (Status read = refreshQuotes(order.code); !read)
            return refuse(read);
        // Priced again from the refreshed quote. If the market has moved away this is 0, and the
        // order rests after all.
        dealPrice = dealPriceNow(*quote, kind, order.price);
    }
    // Locked on PostgreSQL: another process may be taking an order of the same account.
    const Result<SqlRows*> funds =
        sql.run(QStringLiteral("SELECT available FROM mk_account WHERE account_id = ?") +
                    lockedForUpdate(sql.dialect()),
                {accountId});
    if (!funds)
        return refuse(loggedDatabaseFailure());
    const bool hasAccount = (*funds)->next();
    const double available = hasAccount ? (*funds)->value(0).toDouble() : 0.0;
    (*funds)->finish();
    if (!hasAccount)
        return refuse(QStringLiteral("没有找到您的资金帐户，请重新登录！"));
    std::optional<HoldingRow> held;
    if (!readHolding(sql, accountId, order.code, held))
        return refuse(loggedDatabaseFailure());

    // The price is in thousandths: 1000 shares at 10050 make 10050.00. With a buy fee of 0.001 the
    // money needed is 10060.05.
    const double amount = static_cast<double>(order.quantity) * static_cast<double>(order.price) / 1000.0;
    const double needed = roundCents(amount * (1 + buyFeeRate(quote->info.kind)));
    // The test uses the order's own price even when the deal will be cheaper. The 0.001 allows for
    // inexact doubles, so a balance equal to the need is enough.
    if (kind == 'r' && needed > available + 0.001)
        return refuse(QStringLiteral("可用资金不足，不能买入！"));
    if (kind == 'c') {
        if (!held)
            return refuse(QStringLiteral("您没有该股票，不能卖出！"));
        // Sellable leaves out shares bought today and shares held back by resting sells. The
        // quantity just picks the wording: selling 300 with 200 sellable gets the next-day text if
        // 500 are held and the short one if 250 are.
        if (held->sellable < order.quantity) {
            return refuse(held->quantity >= order.quantity
                              ? QStringLiteral("可卖数量不足：当日买入的股票下一个交易日才能卖出！")
                              : QStringLiteral("可卖数量不足，不能卖出！"));
        }
    }

    // The frozen amount goes into the order's row, so that cancelOrder and fill return exactly
    // this sum instead of working it out again. A sell freezes no money; its quantity is what is
    // held back.
    if (dealPrice == 0) {
        // The order rests: a buy holds its funds back, a sell its shares.
        order.frozen = kind == 'r' ? needed : 0.0;
        const bool heldBack =
            kind == 'r'
                ? sql.run(QStringLiteral(
                              "UPDATE mk_account SET available = available - ?, frozen = frozen + ? WHERE "
                              "account_id = ?"),
                          {order.frozen, order.frozen, accountId})
                      .ok()
                : sql.run(QStringLiteral("UPDATE mk_holding SET sellable = sellable - ? WHERE account_id = ? "
                                         "AND code = ?"),
                          {order.quantity, accountId, order.code})
                      .ok();
        if (!heldBack)
            return refuse(loggedDatabaseFailure());
    }
    const QByteArray dealTime = dealPrice > 0 ? order.orderTime : QByteArray("");
    // The row has to exist before fill runs, because the deal refers to its id. An order that
    // deals now is inserted as Filled already, which is why fill is called below with resting
    // false and leaves mk_order alone.
    const Result<SqlRows*> inserted = sql.run(
        QStringLiteral("INSERT INTO mk_order (account_id, trade_day, code, kind, price, quantity,"
                       " order_time, status, deal_price, deal_time, frozen)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {accountId, dayText(m_state->tradeDay), order.code, QByteArray(1, kind), order.price, order.quantity,
         order.orderTime, dealPrice > 0 ? Filled : Reported, dealPrice, dealTime, order.frozen});
    if (!inserted)
        return refuse(loggedDatabaseFailure());
    if (!(*inserted)->next())
        return refuse(loggedDatabaseFailure());
    order.id = (*inserted)->value(0).toLongLong();
    (*inserted)->finish();

    // The deal moves the last price; it is written with the order so that a restart shows it.
    SecurityQuote traded = *quote;
    if (dealPrice > 0) {
        if (Status filled = fill(order, dealPrice, held, false); !filled)
            return refuse(filled);
        // The trade is recorded on a copy of the quote. The board's entry is replaced after the
        // commit, so a failed write leaves its last price as it was.
        m_state->board.recordTrade(traded, dealPrice, order.quantity);
        if (Status persisted = persistQuote(traded); !persisted)
            return refuse(persisted);
    }
    if (Status committed = transaction.commit(); !committed)
        return refuse(committed);
    if (dealPrice > 0) {
        reportOutcome(OrderOutcome::Filled);
        *quote = std::move(traded);
        // The versions are kept in the order of the board's quotes, so the quote's offset is its
        // index. persistQuote has written this version in the same transaction, and noting it here
        // keeps the record in step.
        m_state->persistedVersions[static_cast<size_t>(quote - m_state->board.quotes().data())] =
            quote->version;
    } else if (!sharedStore()) {
        // On a shared store the market's process reads the resting orders at every step instead.
        m_state->resting[order.code].append(order);
    }
    // Called after the commit for resting and dealt orders alike, so a listener that looks up the
    // id finds the row.
    if (m_orderListener)
        m_orderListener(order.id);
    return toGbk(QStringLiteral("委托已受理，合同号：%1").arg(order.id));
}

// Closes the order, returns what it held back and records the cancellation, in one transaction.
// Once enterOrder has recognised a cancellation it checks no more than the time and the load, so
// the contract number is judged here.
Result<QByteArray> Market::cancelOrder(qint64 accountId, const QByteArray& contractText)
{
    bool numeric = false;
    const qint64 contract = contractText.toLongLong(&numeric);
    if (!numeric || contract <= 0)
        return refuse(QStringLiteral("合同号不正确，不能撤单！"));
    PreparedQueries& sql = m_state->sql;
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return refuse(begun);
    // The lock on the row keeps a shared store's other processes from filling the order between
    // the status check and the update below.
    const Result<SqlRows*> q =
        sql.run(QStringLiteral("SELECT account_id, code, kind, price, quantity, status, frozen FROM mk_order"
                               " WHERE id = ?") +
                    lockedForUpdate(sql.dialect()),
                {contract});
    if (!q)
        return refuse(loggedDatabaseFailure());
    // Another account's contract is answered like one that does not exist.
    if (!(*q)->next() || (*q)->value(0).toLongLong() != accountId) {
        (*q)->finish();
        return refuse(QStringLiteral("没有找到合同号为%1的委托，不能撤单！").arg(contract));
    }
    const QByteArray code = (*q)->value(1).toByteArray();
    const QByteArray kind = (*q)->value(2).toByteArray();
    const Mils price = (*q)->value(3).toLongLong();
    const qint64 quantity = (*q)->value(4).toLongLong();
    const int status = (*q)->value(5).toInt();
    const double frozen = (*q)->value(6).toDouble();
    (*q)->finish();
    // Cancellations are stored as Filled, so the status test would stop them as well; testing the
    // kind first gives them their own answer.
    if (kind == "d")
        return refuse(QStringLiteral("撤单委托不能再撤销！"));
    if (status != Reported)
        return refuse(QStringLiteral("该委托已成交或已撤销，不能撤单！"));

    bool ok =
        sql.run(QStringLiteral("UPDATE mk_order SET status = ? WHERE id = ?"), {Cancelled, contract}).ok();
    // Undoes what enterOrder held back: a buy gets its stored frozen sum, such as 10060.05, back
    // into the available money, a sell gets its quantity back as sellable.
    if (ok && kind == "r") {
        ok = sql.run(QStringLiteral("UPDATE mk_account SET available = available + ?, frozen = frozen - ? "
                                    "WHERE account_id = ?"),
                     {frozen, frozen, accountId})
                 .ok();
    } else if (ok) {
        ok = sql.run(QStringLiteral(
                         "UPDATE mk_holding SET sellable = sellable + ? WHERE account_id = ? AND code = ?"),
                     {quantity, accountId, code})
                 .ok();
    }
    const QByteArray now = timeText(m_clock.now());
    // The cancellation becomes a row of its own, with the cancelled order's id as its target. It
    // is Filled from the start, so it does not count as open.
    ok = ok &&
         sql.run(QStringLiteral(
                     "INSERT INTO mk_order (account_id, trade_day, code, kind, price, quantity, order_time,"
                     " status, deal_time, target) VALUES (?, ?, ?, 'd', ?, ?, ?, ?, ?, ?)"),
                 {accountId, dayText(m_state->tradeDay), code, price, quantity, now, Filled, now, contract});
    if (!ok)
        return refuse(loggedDatabaseFailure());
    if (Status committed = transaction.commit(); !committed)
        return refuse(committed);
    OrderRow cancelled;
    cancelled.id = contract;
    cancelled.code = code;
    // Done after the commit: if the database refused the cancellation, the order must stay in the
    // list to be matched. The code is needed because the lists are kept by stock.
    m_state->forgetResting(cancelled);
    if (m_orderListener)
        m_orderListener(contract);
    // The number in the answer and for the listener is the cancelled order's, not that of the new
    // row.
    return toGbk(QStringLiteral("撤单已受理，合同号：%1").arg(contract));
}

// Spends up to budget on whole lots at the previous close and books them as if held since an
// earlier day. It writes no order and no deal, so the day's lists do not show the purchase.
Status Market::addPriorDayHolding(qint64 accountId, const QByteArray& code, double budget)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return loaded;
    const SecurityQuote* quote = m_state->board.find(code);
    // A previous close of 0 or less has to be stopped here, because the lot price is a divisor
    // below.
    if (!quote || !quote->tradable() || quote->prevClose <= 0)
        return Status::failure(QStringLiteral("%1 cannot be held").arg(QString::fromLatin1(code)));
    const double lotPrice =
        static_cast<double>(sharesPerLot) * static_cast<double>(quote->prevClose) / 1000.0;
    // The cast drops the part of a lot: at a previous close of 10050 a lot costs 1005.00, so a
    // budget of 5000 buys 4 lots, or 400 shares. Fees are not part of the lot price.
    const qint64 quantity = sharesPerLot * static_cast<qint64>(budget / lotPrice);
    if (quantity <= 0)
        return Status::failure(QStringLiteral("%1 costs more than a budget of %2 a lot")
                                   .arg(QString::fromLatin1(code))
                                   .arg(budget, 0, 'f', 2));
    PreparedQueries& sql = m_state->sql;
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return begun;
    std::optional<HoldingRow> held;
    if (!readHolding(sql, accountId, code, held))
        return loggedDatabaseFailure();
    // The booking starts from the present holding, or from an empty one. bought.quantity is
    // therefore the new total, while quantity is this purchase alone, and the insert below needs
    // both: the total replaces the old one, the purchase is added to sellable.
    const BuyBooking bought = bookBuy(held.value_or(HoldingRow{code, 0, 0, 0.0, 0.0}), quantity,
                                      quote->prevClose, quote->info.kind);
    // The balance is tested in the same statement that takes the money, so nothing can be spent in
    // between.
    const Result<SqlRows*> paid =
        sql.run(QStringLiteral("UPDATE mk_account SET available = available - ?,"
                               " traded_amount = traded_amount + ? WHERE account_id = ? AND available >= ?"),
                {bought.cost, bought.amount, accountId, bought.cost});
    if (!paid)
        return loggedDatabaseFailure();
    // No row changed means that the account does not exist or has less than the cost.
    if ((*paid)->numRowsAffected() != 1)
        return Status::failure(
            QStringLiteral("Account %1 cannot pay for %2").arg(accountId).arg(QString::fromLatin1(code)));
    // Bought before today, so all of it can be sold now.
    if (!sql.run(
            QStringLiteral("INSERT INTO mk_holding (account_id, code, quantity, sellable, buy_cost, pl_cost)"
                           " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, code) DO UPDATE SET"
                           " quantity = excluded.quantity, sellable = mk_holding.sellable + ?,"
                           " buy_cost = excluded.buy_cost, pl_cost = excluded.pl_cost"),
            {accountId, code, bought.quantity, quantity, bought.buyCost, bought.plCost, quantity}))
        return loggedDatabaseFailure();
    return transaction.commit();
}

// Books one deal on the account, the holding and the deal list, inside a transaction the caller
// has opened. With resting false it takes held as the caller read it and expects the order's row
// to be Filled already; with resting true it reads the holding again and closes the order itself.
// After a failure the caller must not commit, since some of the updates may have run.
Status Market::fill(const OrderRow& order, Mils dealPrice, std::optional<HoldingRow> held, bool resting)
{
    PreparedQueries& sql = m_state->sql;
    if (resting && sharedStore()) {
        // The holding is read and written back whole: no other process may change it in between.
        const Result<SqlRows*> locked =
            sql.run(QStringLiteral("SELECT account_id FROM mk_account WHERE account_id = ? FOR UPDATE"),
                    {order.accountId});
        if (!locked)
            return loggedDatabaseFailure();
        (*locked)->finish();
    }
    // Any holding passed in for a resting order is replaced by this read, which comes after the
    // lock.
    if (resting && !readHolding(sql, order.accountId, order.code, held))
        return loggedDatabaseFailure();
    // A first purchase starts from an empty holding with zero costs.
    const HoldingRow h = held.value_or(HoldingRow{order.code, 0, 0, 0.0, 0.0});
    const SecurityQuote* quote = m_state->board.find(order.code);
    // The fee rates need a kind; without a quote the rates of 'A' apply.
    const char securityKind = quote ? quote->info.kind : 'A';
    const double amount = static_cast<double>(order.quantity) * static_cast<double>(dealPrice) / 1000.0;
    const QByteArray dealTime = timeText(m_clock.now());

    double fee = 0.0;
    double plCost = 0.0;
    double yield = 0.0;
    double profit = 0.0;
    bool ok = true;
    if (order.kind == 'r') {
        // For example, a resting buy that froze 10060.05 and costs 10030.02 puts 30.03 back into
        // the available money and clears the whole frozen sum. With nothing frozen, the same
        // statement simply takes the cost.
        const BuyBooking bought = bookBuy(h, order.quantity, dealPrice, securityKind);
        fee = bought.fee;
        plCost = bought.plCost;
        // A resting buy gives back what it held; the difference to the cost returns to the funds.
        ok = sql.run(QStringLiteral("UPDATE mk_account SET available = available + ?, frozen = frozen - ?,"
                                    " traded_amount = traded_amount + ? WHERE account_id = ?"),
                     {order.frozen - bought.cost, order.frozen, bought.amount, order.accountId})
                 .ok();
        // Shares bought today become sellable on the next trading day.
        ok = ok &&
             sql.run(QStringLiteral(
                         "INSERT INTO mk_holding (account_id, code, quantity, sellable, buy_cost, pl_cost)"
                         " VALUES (?, ?, ?, 0, ?, ?) ON CONFLICT (account_id, code) DO UPDATE SET"
                         " quantity = excluded.quantity, buy_cost = excluded.buy_cost,"
                         " pl_cost = excluded.pl_cost"),
                     {order.accountId, order.code, bought.quantity, bought.buyCost, bought.plCost});
    } else {
        // Selling 1000 shares at 10.50 with a fee rate of 0.002 gives an amount of 10500, a fee of
        // 21 and proceeds of 10479.
        fee = roundCents(amount * sellFeeRate(securityKind));
        const double proceeds = amount - fee;
        const qint64 remaining = h.quantity - order.quantity;
        plCost = h.plCost;
        // The profit counts the fee and the yield does not: with a cost of 10.00 those 1000 shares
        // earn 479, while the yield compares 10.50 with 10.00 and is 5.
        profit = roundCents(proceeds - static_cast<double>(order.quantity) * h.plCost);
        yield = percentOf(static_cast<double>(dealPrice) / 1000.0 - h.plCost, h.plCost);
        // Both counters feed the success rate in fundFigures. A sale that just breaks even adds to
        // sells but not to wins.
        ok = sql.run(QStringLiteral(
                         "UPDATE mk_account SET available = available + ?, traded_amount = traded_amount + ?,"
                         " sells = sells + 1, wins = wins + ? WHERE account_id = ?"),
                     {proceeds, amount, profit > 0 ? 1 : 0, order.accountId})
                 .ok();
        // For example, of 1000 shares at a cost of 10.00, 400 are sold for proceeds of 4180: the
        // remaining 600 carry 5820, or 9.70 a share. The buy cost is left as it was.
        if (remaining > 0) {
            // The profit-and-loss cost spreads what the sale took out over the shares left.
            const double newPlCost =
                (static_cast<double>(h.quantity) * h.plCost - proceeds) / static_cast<double>(remaining);
            // A resting sell lowered sellable when it was entered, so nothing more is taken off
            // here; a sell that deals at once takes its shares off now.
            ok = ok &&
                 sql.run(
                     QStringLiteral("UPDATE mk_holding SET quantity = ?, sellable = sellable - ?, pl_cost = ?"
                                    " WHERE account_id = ? AND code = ?"),
                     {remaining, resting ? 0 : order.quantity, newPlCost, order.accountId, order.code});
        } else {
            // With no share left the row goes, and its costs with it, so a later purchase starts
            // afresh.
            ok = ok && sql.run(QStringLiteral("DELETE FROM mk_holding WHERE account_id = ? AND code = ?"),
                               {order.accountId, order.code});
        }
    }
    if (resting) {
        // Only an order that is still open deals; anything else means our copy is out of date.
        if (ok) {
            const Result<SqlRows*> done =
                sql.run(QStringLiteral("UPDATE mk_order SET status = ?, deal_price = ?, deal_time = ? WHERE "
                                       "id = ? AND status = ?"),
                        {Filled, dealPrice, dealTime, order.id, Reported});
            if (done && (*done)->numRowsAffected() != 1) {
                // Clearing the flag makes the next ensureLoaded read the market again instead of
                // working on with the stale list. The money and the holding have been updated by
                // now, so the caller has to drop the transaction.
                m_state->loaded = false;
                return databaseFailure(m_db, QStringLiteral("order %1 is no longer open").arg(order.id));
            }
            ok = done.ok();
        }
    }
    // For a buy pl_cost is the cost after the purchase, and yield and profit stay 0. For a sell it
    // is the cost before the sale, the one its profit was measured against.
    ok = ok &&
         sql.run(
             QStringLiteral(
                 "INSERT INTO mk_deal (order_id, account_id, trade_day, code, kind, order_price, quantity,"
                 " pl_cost, order_time, deal_price, deal_time, fee, yield, profit)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {order.id, order.accountId, dayText(m_state->tradeDay), order.code, QByteArray(1, order.kind),
              order.price, order.quantity, plCost, order.orderTime, dealPrice, dealTime, fee, yield, profit});
    return ok ? Status::success() : loggedDatabaseFailure();
}

} // namespace morlix::server
