/*
 * Runs the simulated market against the database: loads quotes into an in-memory board, walks
 * prices, matches resting orders and settles the day. Requests and steps pass through
 * ensureLoaded, which seeds or loads at first, reloads when another writer changed the store, and
 * rolls the day once it is due. A step or a roll writes in one transaction while the board changes
 * ahead of the commit, so a failure is answered by load(), which makes memory agree with the
 * database again. The resting orders and the trading day in memory move on only after the commit.
 */
#include "Market.h"

#include "MarketState.h"
#include "SecurityCatalog.h"

#include "common/GbkCodec.h"
#include "protocol/SessionHours.h"

#include <algorithm>
#include <random>

namespace morlix::server {

namespace {

// Longer than a few market steps: another process may have run the market meanwhile.
constexpr qint64 resumeAfterGapMs = 10000;

// An upsert, because seedIfEmpty writes the first trading day with it and writeRolledDay replaces
// that day later.
const QString tradeDayUpsert = QStringLiteral(
    "INSERT INTO mk_state (key, value) VALUES ('trade_day', ?) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value");

// Securities in the order of the catalog they were listed from, the order the code list shows.
void sortByCatalog(QList<SecurityQuote>& quotes)
{
    // Maps a code to its index in the catalog, so the comparison below needs no search through the
    // list.
    QHash<QByteArray, qsizetype> position;
    const QList<ListedSecurity> listed = listedSecurities();
    for (qsizetype i = 0; i < listed.size(); ++i)
        position.insert(listed[i].code, i);
    // A code missing from the catalog gets listed.size(), one past the last index, and so sorts
    // behind the listed ones. The sort is stable, so several such codes keep the order they came
    // in, which is by code when load() calls this.
    std::stable_sort(quotes.begin(), quotes.end(), [&](const SecurityQuote& a, const SecurityQuote& b) {
        return position.value(a.info.code, listed.size()) < position.value(b.info.code, listed.size());
    });
}

} // namespace

Market::Market(QSqlDatabase db, const Clock& clock, MarketOptions options)
    : m_db(std::move(db)), m_clock(clock), m_options(options), m_state(std::make_unique<State>(m_db))
{
    // A fixed seed replays the same walk; seed 0 means the clock's milliseconds are used, so two
    // starts normally differ.
    m_state->random.seed(m_options.seed != 0 ? m_options.seed
                                             : static_cast<quint64>(m_clock.now().toMSecsSinceEpoch()));
}

// Defined here and not in the header because the unique_ptr needs the complete State to delete it,
// and the header only declares that type.
Market::~Market() = default;

// An empty mk_security table marks a first start. In either case the method ends in load(), so a
// seeded market and a restarted one get their memory the same way, from the database.
Status Market::seedIfEmpty()
{
    PreparedQueries& sql = m_state->sql;
    const Result<SqlRows*> count = sql.run(QStringLiteral("SELECT COUNT(*) FROM mk_security"), {});
    if (!count || !(*count)->next())
        return loggedDatabaseFailure();
    const bool empty = (*count)->value(0).toLongLong() == 0;
    (*count)->finish();
    if (empty) {
        // Securities, trading day and first day are committed together. If one insert fails, the
        // table stays empty and the next call seeds from the beginning instead of finding half a
        // list.
        SqlTransaction transaction(m_db);
        if (Status begun = transaction.begun(); !begun)
            return begun;
        for (const ListedSecurity& security : listedSecurities()) {
            if (!sql.run(QStringLiteral("INSERT INTO mk_security (code, name, pinyin, prev_close, suspended)"
                                        " VALUES (?, ?, ?, ?, ?)"),
                         {security.code, binaryValue(toGbk(security.name)), security.pinyin,
                          security.prevClose, security.suspended ? 1 : 0}))
                return loggedDatabaseFailure();
        }
        // After 16:30 this is already the next trading day, so a store first opened in the evening
        // does not begin with a day that is over.
        const QDate firstDay = tradingDayAt(m_clock.now());
        if (!sql.run(tradeDayUpsert, {dayText(firstDay)}))
            return loggedDatabaseFailure();
        if (Status first = recordFirstDay(firstDay); !first)
            return first;
        if (Status committed = transaction.commit(); !committed)
            return committed;
    }
    return load();
}

// Replaces the board and the resting orders with what the database holds. It runs at the start,
// when another writer changed the store, and after a failed step or roll, so it must be able to
// run again at any time in the day.
Status Market::load()
{
    PreparedQueries& sql = m_state->sql;
    const Result<SqlRows*> day =
        sql.run(QStringLiteral("SELECT value FROM mk_state WHERE key = 'trade_day'"), {});
    if (!day)
        return loggedDatabaseFailure();
    const QDate loadedDay =
        (*day)->next() ? QDate::fromString((*day)->value(0).toString(), Qt::ISODate) : QDate();
    (*day)->finish();
    // A reload within the same day keeps the minute lines, since they may hold minutes not stored
    // yet. A changed day, or one that cannot be read, makes them worthless.
    if (loadedDay != m_state->tradeDay || !loadedDay.isValid())
        m_state->minuteLines.clear();
    // Without a readable stored day the market goes on with the calendar date of the clock.
    m_state->tradeDay = loadedDay.isValid() ? loadedDay : m_clock.now().date();
    if (Status first = loadFirstDay(); !first)
        return first;

    const Result<SqlRows*> rows = sql.run(
        QStringLiteral("SELECT code, name, pinyin, prev_close, open, last, high, low, volume, turnover,"
                       " traded, suspended FROM mk_security ORDER BY code"),
        {});
    if (!rows)
        return loggedDatabaseFailure();
    QList<SecurityQuote> quotes;
    while ((*rows)->next()) {
        SecurityQuote quote;
        quote.info.code = (*rows)->value(0).toByteArray();
        quote.info.name = (*rows)->value(1).toByteArray();
        quote.info.pinyin = (*rows)->value(2).toByteArray();
        // Kind and market digit are not stored: both are derived from the code, so they cannot
        // disagree with it.
        quote.info.kind = kindLetterOfCode(quote.info.code);
        quote.info.market = isShanghaiCode(QByteArrayView(quote.info.code)) ? '1' : '0';
        quote.prevClose = (*rows)->value(3).toLongLong();
        quote.open = (*rows)->value(4).toLongLong();
        quote.last = (*rows)->value(5).toLongLong();
        quote.high = (*rows)->value(6).toLongLong();
        quote.low = (*rows)->value(7).toLongLong();
        quote.volume = (*rows)->value(8).toLongLong();
        quote.turnover = (*rows)->value(9).toDouble();
        quote.traded = (*rows)->value(10).toBool();
        quote.suspended = (*rows)->value(11).toBool();
        quotes.append(std::move(quote));
    }
    (*rows)->finish();
    // Must come before the quotes are added, because securities() and persistQuotes() walk the
    // board's list in the order it has.
    sortByCatalog(quotes);
    m_state->board.clear();
    for (SecurityQuote& quote : quotes)
        m_state->board.add(std::move(quote));
    // Runs parallel to the board's quotes, index by index, so it has to be sized anew whenever the
    // board is refilled. A quote whose version is still 0 counts as written.
    m_state->persistedVersions.assign(static_cast<size_t>(m_state->board.quotes().size()), 0);

    if (Status read = readResting(); !read)
        return read;
    // Lines kept from before the reload go on as they are; only empty ones have to pick up from
    // the stored minutes.
    if (m_state->minuteLines.empty()) {
        if (Status resumed = resumeMinuteLines(); !resumed)
            return resumed;
    }

    const std::optional<qint64> version = readDataVersion();
    if (!version)
        return loggedDatabaseFailure();
    // Taken over after the reads above have succeeded. A load that fails earlier leaves the old
    // version in place, so the next syncWithOtherWriters still sees a difference and loads again.
    m_state->dataVersion = *version;
    m_state->boardReadAtMs = m_clock.tickMs();
    m_state->loaded = true;
    return Status::success();
}

// Brings memory up to date before an operation works on it: first the state, then the day. The
// order matters, because the due day is compared with the trading day just read, which another
// process may already have moved.
Status Market::ensureLoaded()
{
    if (!m_state->loaded) {
        if (Status seeded = seedIfEmpty(); !seeded)
            return seeded;
    } else if (Status synced = syncWithOtherWriters(); !synced) {
        return synced;
    }
    // The day is settled at 16:30: from then on orders and lists belong to the next trading day.
    const QDate due = tradingDayAt(m_clock.now());
    // Rolls forward only: after advanceDay the trading day may lie ahead of the clock, and then
    // nothing happens until the clock catches up. A long pause is one roll, not several: from
    // Friday straight to Wednesday if the server comes back on Wednesday morning.
    return due > m_state->tradeDay ? rollDay(due) : Status::success();
}

std::optional<qint64> Market::readDataVersion()
{
    // SQLite counts the commits of other connections; PostgreSQL has no such count, so the one change
    // that others make to what the market holds in memory, the next trading day, counts itself.
    const bool sqlite = m_state->sql.dialect() == SqlDialect::Sqlite;
    const Result<SqlRows*> q = m_state->sql.run(
        sqlite ? QStringLiteral("PRAGMA data_version")
               : QStringLiteral("SELECT CAST(value AS BIGINT) FROM mk_state WHERE key = 'generation'"),
        {});
    if (!q)
        return std::nullopt;
    // With no generation row the version is 0. The first roll inserts 1 and the next makes it 2,
    // so even the first one is noticed.
    const qint64 version = (*q)->next() ? (*q)->value(0).toLongLong() : 0;
    (*q)->finish();
    return version;
}

Status Market::syncWithOtherWriters()
{
    // The admin tool writes to the same store from its own process (a new account, the next trading
    // day), and the market then reads its state again.
    const std::optional<qint64> version = readDataVersion();
    if (!version)
        return loggedDatabaseFailure();
    // SQLite's count ignores commits of this connection, so the market's own writes cause no
    // reload there. On PostgreSQL a roll raises the generation for the process that rolled as
    // well, which then loads once more on its next check.
    return *version == m_state->dataVersion ? Status::success() : load();
}

Status Market::persistQuote(const SecurityQuote& quote)
{
    if (!m_state->sql.run(
            QStringLiteral("UPDATE mk_security SET prev_close = ?, open = ?, last = ?, high = ?, low = ?,"
                           " volume = ?, turnover = ?, traded = ? WHERE code = ?"),
            {quote.prevClose, quote.open, quote.last, quote.high, quote.low, quote.volume, quote.turnover,
             quote.traded ? 1 : 0, quote.info.code}))
        return loggedDatabaseFailure();
    return Status::success();
}

// Writes the quotes whose version differs from the one last written, so securities that did not
// change cost no statement.
Status Market::persistQuotes()
{
    const QList<SecurityQuote>& quotes = m_state->board.quotes();
    for (qsizetype i = 0; i < quotes.size(); ++i) {
        quint64& persisted = m_state->persistedVersions[static_cast<size_t>(i)];
        if (persisted == quotes[i].version)
            continue;
        if (Status written = persistQuote(quotes[i]); !written)
            return written;
        // Set before the surrounding transaction commits. That holds because step() and rollDay()
        // answer a failure with load(), which resets these versions together with the board.
        persisted = quotes[i].version;
    }
    return Status::success();
}

Status Market::openAccount(qint64 accountId, double initialCapital)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return loaded;
    // The rounded capital also becomes last_close, week_start and month_start, so the first day,
    // week and month gains are measured from the money the account began with.
    const double capital = roundCents(initialCapital);
    if (!m_state->sql.run(
            QStringLiteral("INSERT INTO mk_account (account_id, initial, available, last_close, week_start,"
                           " month_start) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
            {accountId, capital, capital, capital, capital, capital}))
        return loggedDatabaseFailure();
    return Status::success();
}

QList<SecurityInfo> Market::securities() const
{
    QList<SecurityInfo> list;
    list.reserve(m_state->board.quotes().size());
    for (const SecurityQuote& quote : m_state->board.quotes())
        list.append(quote.info);
    return list;
}

bool Market::matchingOpen() const
{
    if (m_options.alwaysOpen)
        return true;
    const QDateTime now = m_clock.now();
    if (!isTradingDay(now.date()))
        return false;
    // Seconds are dropped: 9:30:59 counts as minute 570, the same as 9:30:00.
    return isSessionMinute(now.time().hour() * 60 + now.time().minute());
}

QByteArray Market::quoteReply(const QList<QByteArrayView>& codes, const QByteArray& fields)
{
    // Quotes answer from memory; the next step brings them up to date with other writers, and a
    // process that shares the store reads back what the market's process wrote.
    if (!m_state->loaded && !ensureLoaded())
        return QByteArray();
    refreshBoardIfOld();
    return m_state->board.reply(codes, fields);
}

// One turn of the timer: write the step, then bring the resting orders, the minute lines and the
// listeners up to date. Nothing is reported before the commit, so a rolled-back deal is never
// announced.
void Market::step()
{
    if (!ensureLoaded())
        return;
    if (!matchingOpen()) {
        // The day's last minutes, once matching has stopped; a failure is logged and tried again.
        static_cast<void>(storeMinuteBars(dayEndMinute));
        return;
    }
    QList<OrderRow> filled;
    if (!writeStep(filled)) {
        // The transaction has rolled back while the board walked and traded ahead: read both back as
        // one. A reload that fails leaves the market unloaded, so the next request tries again.
        m_state->loaded = false;
        static_cast<void>(load());
        return;
    }
    // Filled orders leave the resting list here and not while matching, because matchResting is
    // still iterating over that list, and because the deals do not stand until the commit.
    for (const OrderRow& order : filled) {
        m_state->forgetResting(order);
        reportOutcome(OrderOutcome::Filled);
    }
    const QTime now = m_clock.now().time();
    // On a shared store another process may have run the market since this one last stepped (before
    // a takeover, or while this one had lost its turn): its minutes are in the store.
    if (sharedStore() && m_clock.tickMs() - m_state->lastStepMs > resumeAfterGapMs) {
        m_state->minuteLines.clear();
        if (Status resumed = resumeMinuteLines(); !resumed)
            return;
    }
    // Stays at its old value when resuming fails, so the gap is still found on the next step and
    // the resume is tried again.
    m_state->lastStepMs = m_clock.tickMs();
    m_state->minuteLines.sample(m_state->board, now);
    // The running minute is left out because later samples still change its bar: at 10:15:20 the
    // limit is 615, so bars up to 10:14 are stored.
    static_cast<void>(storeMinuteBars(now.hour() * 60 + now.minute()));
    // Comes last, so that a listener asking the market about the order finds the finished step.
    if (m_orderListener) {
        for (const OrderRow& order : filled)
            m_orderListener(order.id);
    }
}

// Returns success only after the commit. On a failure `filled` may already hold orders whose deals
// were rolled back, so the caller must not use it then.
Status Market::writeStep(QList<OrderRow>& filled)
{
    const bool shared = sharedStore();
    // Nobody else moves the prices here, so the walk can start from the board in memory. On a
    // shared store it has to wait until the stored quotes are read, since that read would
    // overwrite the walked prices.
    if (!shared)
        m_state->board.walk(m_state->random);
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return begun;
    if (shared) {
        // Start from what the other processes wrote: their deals moved prices, their orders rest.
        const Result<QDate> day = lockMarketDay();
        if (!day)
            return Status::failure(day.error());
        // Matching against a day that is over would fill orders that have expired. The failure
        // makes step() reload, which picks up the new day.
        if (*day != m_state->tradeDay)
            return databaseFailure(m_db, QStringLiteral("another process settled the day"));
        if (Status holder = checkLockHolder(); !holder)
            return holder;
        if (Status read = refreshQuotes(QByteArray()); !read)
            return read;
        if (Status read = readResting(); !read)
            return read;
        m_state->board.walk(m_state->random);
    }
    // Matching goes before persisting: deals change the quotes through recordTrade, and those
    // changes belong in the same transaction as the deals.
    if (Status matched = matchResting(filled); !matched)
        return matched;
    if (Status persisted = persistQuotes(); !persisted)
        return persisted;
    return transaction.commit();
}

Status Market::matchResting(QList<OrderRow>& filled)
{
    for (auto it = m_state->resting.cbegin(); it != m_state->resting.cend(); ++it) {
        SecurityQuote* quote = m_state->board.find(it.key());
        if (!quote || !quote->tradable())
            continue;
        for (const OrderRow& order : it.value()) {
            const Mils dealPrice = dealPriceNow(*quote, order.kind, order.price);
            // A price of 0 means no deal now; the order goes on resting.
            if (dealPrice == 0)
                continue;
            if (Status done = fill(order, dealPrice, std::nullopt, true); !done)
                return done;
            // Follows the fill, so the board shows only deals that were written. The next order of
            // the same security is then priced against the quote this deal left behind.
            m_state->board.recordTrade(*quote, dealPrice, order.quantity);
            filled.append(order);
        }
    }
    return Status::success();
}

Status Market::advanceDay()
{
    if (Status loaded = ensureLoaded(); !loaded)
        return loaded;
    // Counts from the trading day and not from the clock. ensureLoaded may have rolled a due day
    // just before: called on a Monday at 17:00 with Monday unsettled, the market first moves to
    // Tuesday and then on to Wednesday.
    return rollDay(nextTradingDay(m_state->tradeDay));
}

Status Market::rollDay(const QDate& newDay)
{
    QList<qint64> expired;
    bool rolledElsewhere = false;
    if (Status written = writeRolledDay(newDay, expired, rolledElsewhere); !written) {
        // The transaction has rolled back while the board may have rolled ahead: read both back as
        // one. A reload that fails leaves the market unloaded, so the next request tries again.
        m_state->loaded = false;
        if (Status reloaded = load(); !reloaded)
            return reloaded;
        // If another process was first, the day is settled and load() has just read its result, so
        // the caller gets a success. Any other failure is passed on although memory is in order
        // again.
        return rolledElsewhere ? Status::success() : written;
    }
    m_state->tradeDay = newDay;
    m_state->resting.clear();
    m_state->minuteLines.clear();
    // Orders that expired with the day end as cancelled ones do: their followers hear of it.
    if (m_orderListener) {
        for (const qint64 orderId : expired)
            m_orderListener(orderId);
    }
    return Status::success();
}

// The order of the steps is the rule here: release what orders held back, value the accounts at
// the closing prices, write the day's bars, and only then roll the board to the new day.
Status Market::writeRolledDay(const QDate& newDay, QList<qint64>& expired, bool& rolledElsewhere)
{
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return begun;
    const Result<QDate> storedDay = lockMarketDay();
    if (!storedDay)
        return Status::failure(storedDay.error());
    // The day's row is locked on PostgreSQL, so of two processes settling at once the second finds
    // the changed day here and does not roll twice. A missing stored day is no conflict.
    if (storedDay->isValid() && *storedDay != m_state->tradeDay) {
        rolledElsewhere = true;
        return Status::failure(QStringLiteral("another process settled the day"));
    }
    if (Status done = expireRestingOrders(expired); !done)
        return done;
    // Shares bought during the day become sellable. It runs after the expiry, so the shares given
    // back there are not counted twice: the column is set, not added to.
    if (!m_state->sql.run(QStringLiteral("UPDATE mk_holding SET sellable = quantity"), {}))
        return loggedDatabaseFailure();
    if (Status accounts = rollAccounts(m_state->tradeDay, newDay); !accounts)
        return accounts;
    if (Status bars = writeDayBars(m_state->tradeDay); !bars)
        return bars;
    // Only the trading day's minute line is ever drawn.
    if (!m_state->sql.run(QStringLiteral("DELETE FROM mk_minute_bar WHERE day < ?"), {dayText(newDay)}))
        return loggedDatabaseFailure();
    if (Status first = recordFirstDay(m_state->tradeDay); !first)
        return first;
    // Must stay behind rollAccounts, which values holdings with this board as it stood at the
    // close.
    m_state->board.rollDay();
    if (Status persisted = persistQuotes(); !persisted)
        return persisted;
    // Both rows change in the transaction of the roll, so another process that sees the new
    // generation also reads the new day.
    if (!m_state->sql.run(tradeDayUpsert, {dayText(newDay)}) ||
        !m_state->sql.run(QStringLiteral("INSERT INTO mk_state (key, value) VALUES ('generation', '1') ON "
                                         "CONFLICT (key) DO UPDATE SET value = CAST(CAST(mk_state.value AS"
                                         " BIGINT) + 1 AS TEXT)"),
                          {}))
        return loggedDatabaseFailure();
    if (Status committed = transaction.commit(); !committed)
        return committed;
    return Status::success();
}

Status Market::expireRestingOrders(QList<qint64>& expired)
{
    PreparedQueries& sql = m_state->sql;
    // Reads the database and not the list in memory, so orders that another process placed expire
    // as well.
    const Result<QList<OrderRow>> resting = readRestingRows();
    if (!resting)
        return Status::failure(resting.error());
    for (const OrderRow& order : *resting) {
        // Kind 'r' holds back money: with 1005.00 frozen, available grows and frozen shrinks by
        // 1005.00. Other orders hold back shares, which return to the holding's sellable count.
        const bool ok =
            order.kind == 'r'
                ? sql.run(QStringLiteral(
                              "UPDATE mk_account SET available = available + ?, frozen = frozen - ? WHERE "
                              "account_id = ?"),
                          {order.frozen, order.frozen, order.accountId})
                      .ok()
                : sql.run(QStringLiteral("UPDATE mk_holding SET sellable = sellable + ? WHERE account_id = ? "
                                         "AND code = ?"),
                          {order.quantity, order.accountId, order.code})
                      .ok();
        if (!ok || !sql.run(QStringLiteral("UPDATE mk_order SET status = 2 WHERE id = ?"), {order.id}))
            return loggedDatabaseFailure();
        expired.append(order.id);
    }
    return Status::success();
}

// Closes the old day for the accounts: gains, level, rank and the day's entry in the asset
// history. The board must still hold the old day's prices.
Status Market::rollAccounts(const QDate& oldDay, const QDate& newDay)
{
    PreparedQueries& sql = m_state->sql;
    const std::optional<QHash<qint64, double>> assets = allAssets(sql, m_state->board);
    if (!assets)
        return loggedDatabaseFailure();
    const Result<SqlRows*> q = sql.run(
        QStringLiteral("SELECT account_id, last_close, week_start, month_start, level, week_gain, month_gain"
                       " FROM mk_account"),
        {});
    if (!q)
        return loggedDatabaseFailure();
    struct Roll
    {
        qint64 id;
        double lastClose, weekStart, monthStart;
        int level;
        double weekGain, monthGain;
    };
    // The rows are copied and the query finished before the updates begin, so mk_account is not
    // changed while it is being read.
    QList<Roll> rolls;
    while ((*q)->next())
        rolls.append({(*q)->value(0).toLongLong(), (*q)->value(1).toDouble(), (*q)->value(2).toDouble(),
                      (*q)->value(3).toDouble(), (*q)->value(4).toInt(), (*q)->value(5).toDouble(),
                      (*q)->value(6).toDouble()});
    (*q)->finish();
    // Adding 7 minus the weekday gives the Sunday of the old week. From a Friday that is two days
    // on, and the following Monday lies after it: a new week. From Thursday to Friday it is not.
    const bool newWeek = oldDay.addDays(7 - oldDay.dayOfWeek()) < newDay;
    // The year is compared too, so a pause from one January to the next still counts as a new
    // month.
    const bool newMonth = oldDay.month() != newDay.month() || oldDay.year() != newDay.year();
    for (Roll& r : rolls) {
        // An account without an entry in the assets closes at 0.
        const double close = roundCents(assets->value(r.id));
        const double dayGain = percentOf(close - r.lastClose, r.lastClose);
        // Inside a week the stored gain, start and level are written back unchanged.
        if (newWeek) {
            r.weekGain = percentOf(close - r.weekStart, r.weekStart);
            r.weekStart = close;
            // Exactly 5.0 or -5.0 leaves the level alone; 5.1 lifts level 3 to 4. The clamp below
            // keeps a 9 at 9 and a 0 at 0.
            if (r.weekGain > 5.0)
                ++r.level;
            else if (r.weekGain < -5.0)
                --r.level;
            r.level = std::clamp(r.level, 0, 9);
        }
        if (newMonth) {
            r.monthGain = percentOf(close - r.monthStart, r.monthStart);
            r.monthStart = close;
        }
        // The rank comes from the assets gathered before the loop, so it does not depend on which
        // accounts have been updated already.
        if (!sql.run(QStringLiteral(
                         "UPDATE mk_account SET days = days + 1, day_gain = ?, last_close = ?, week_gain = ?,"
                         " week_start = ?, month_gain = ?, month_start = ?, level = ?, prev_rank = ?"
                         " WHERE account_id = ?"),
                     {dayGain, close, r.weekGain, r.weekStart, r.monthGain, r.monthStart, r.level,
                      rankOf(*assets, r.id), r.id}))
            return loggedDatabaseFailure();
        // Filed under the day that ends. An entry that exists for this account and day is
        // overwritten.
        if (!sql.run(QStringLiteral("INSERT INTO mk_account_day (account_id, day, assets) VALUES (?, ?, ?)"
                                    " ON CONFLICT (account_id, day) DO UPDATE SET assets = excluded.assets"),
                     {r.id, dayText(oldDay), close}))
            return loggedDatabaseFailure();
    }
    return Status::success();
}

} // namespace morlix::server
