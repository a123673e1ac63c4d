#include "Market.h"

#include "MarketState.h"
#include "SecurityCatalog.h"

#include "common/GbkCodec.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <random>

namespace morlix::server {

namespace {

const char* const schema[] = {
    "CREATE TABLE IF NOT EXISTS mk_state (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS mk_security (code TEXT PRIMARY KEY, name BLOB NOT NULL, pinyin TEXT NOT NULL,"
    " prev_close INTEGER NOT NULL, open INTEGER NOT NULL DEFAULT 0, last INTEGER NOT NULL DEFAULT 0,"
    " high INTEGER NOT NULL DEFAULT 0, low INTEGER NOT NULL DEFAULT 0, volume INTEGER NOT NULL DEFAULT 0,"
    " turnover REAL NOT NULL DEFAULT 0, traded INTEGER NOT NULL DEFAULT 0,"
    " suspended INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS mk_account (account_id INTEGER PRIMARY KEY, initial REAL NOT NULL,"
    " available REAL NOT NULL, frozen REAL NOT NULL DEFAULT 0, days INTEGER NOT NULL DEFAULT 1,"
    " day_gain REAL NOT NULL DEFAULT 0, week_gain REAL NOT NULL DEFAULT 0,"
    " month_gain REAL NOT NULL DEFAULT 0, last_close REAL NOT NULL, week_start REAL NOT NULL,"
    " month_start REAL NOT NULL, prev_rank INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 1,"
    " sells INTEGER NOT NULL DEFAULT 0, wins INTEGER NOT NULL DEFAULT 0,"
    " traded_amount REAL NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS mk_holding (account_id INTEGER NOT NULL, code TEXT NOT NULL,"
    " quantity INTEGER NOT NULL, sellable INTEGER NOT NULL, buy_cost REAL NOT NULL, pl_cost REAL NOT NULL,"
    " PRIMARY KEY (account_id, code))",
    "CREATE TABLE IF NOT EXISTS mk_order (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL, trade_day TEXT NOT NULL, code TEXT NOT NULL, kind TEXT NOT NULL,"
    " price INTEGER NOT NULL, quantity INTEGER NOT NULL, order_time TEXT NOT NULL,"
    " status INTEGER NOT NULL, deal_price INTEGER NOT NULL DEFAULT 0, deal_time TEXT NOT NULL DEFAULT '',"
    " frozen REAL NOT NULL DEFAULT 0, target INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS mk_order_day ON mk_order (account_id, trade_day)",
    "CREATE INDEX IF NOT EXISTS mk_order_open ON mk_order (status) WHERE status = 0",
    "CREATE TABLE IF NOT EXISTS mk_deal (id INTEGER PRIMARY KEY AUTOINCREMENT, order_id INTEGER NOT NULL,"
    " account_id INTEGER NOT NULL, trade_day TEXT NOT NULL, code TEXT NOT NULL, kind TEXT NOT NULL,"
    " order_price INTEGER NOT NULL, quantity INTEGER NOT NULL, pl_cost REAL NOT NULL,"
    " order_time TEXT NOT NULL, deal_price INTEGER NOT NULL, deal_time TEXT NOT NULL, fee REAL NOT NULL,"
    " yield REAL NOT NULL, profit REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS mk_deal_day ON mk_deal (account_id, trade_day)",
};

} // namespace

Market::Market(QSqlDatabase db, const Clock& clock, MarketOptions options)
    : m_db(std::move(db)), m_clock(clock), m_options(options), m_state(std::make_unique<State>(m_db))
{
    m_state->random.seed(m_options.seed != 0 ? m_options.seed
                                             : static_cast<quint64>(m_clock.now().toMSecsSinceEpoch()));
}

Market::~Market() = default;

Status Market::migrate()
{
    QSqlQuery query(m_db);
    for (const char* statement : schema) {
        if (!query.exec(QString::fromUtf8(statement)))
            return databaseFailure(query.lastError().text());
    }
    return Status::success();
}

Status Market::seedIfEmpty()
{
    PreparedStatements& sql = m_state->sql;
    QSqlQuery* count = sql.run("SELECT COUNT(*) FROM mk_security", {});
    if (!count || !count->next())
        return databaseFailure(sql.lastError());
    const bool empty = count->value(0).toLongLong() == 0;
    count->finish();
    if (empty) {
        Transaction transaction(m_db);
        if (!transaction.isOpen())
            return databaseFailure(m_db.lastError().text());
        for (const ListedSecurity& security : listedSecurities()) {
            if (!sql.run("INSERT INTO mk_security (code, name, pinyin, prev_close, suspended)"
                         " VALUES (?, ?, ?, ?, ?)",
                         {security.code, toGbk(security.name), security.pinyin, security.prevClose,
                          security.suspended ? 1 : 0}))
                return databaseFailure(sql.lastError());
        }
        const QDate firstDay = tradingDayAt(m_clock.now());
        if (!sql.run("INSERT OR REPLACE INTO mk_state (key, value) VALUES ('trade_day', ?)",
                     {dayText(firstDay)}))
            return databaseFailure(sql.lastError());
        if (!transaction.commit())
            return databaseFailure(m_db.lastError().text());
    }
    return load();
}

Status Market::load()
{
    PreparedStatements& sql = m_state->sql;
    QSqlQuery* day = sql.run("SELECT value FROM mk_state WHERE key = 'trade_day'", {});
    if (!day)
        return databaseFailure(sql.lastError());
    m_state->tradeDay = day->next() ? QDate::fromString(day->value(0).toString(), Qt::ISODate) : QDate();
    day->finish();
    if (!m_state->tradeDay.isValid())
        m_state->tradeDay = m_clock.now().date();

    QSqlQuery* rows =
        sql.run("SELECT code, name, pinyin, prev_close, open, last, high, low, volume, turnover,"
                " traded, suspended FROM mk_security ORDER BY rowid",
                {});
    if (!rows)
        return databaseFailure(sql.lastError());
    m_state->board.clear();
    while (rows->next()) {
        SecurityQuote quote;
        quote.info.code = rows->value(0).toByteArray();
        quote.info.name = rows->value(1).toByteArray();
        quote.info.pinyin = rows->value(2).toByteArray();
        quote.info.kind = kindLetterOfCode(quote.info.code);
        quote.info.market = isShanghaiCode(QByteArrayView(quote.info.code)) ? '1' : '0';
        quote.prevClose = rows->value(3).toLongLong();
        quote.open = rows->value(4).toLongLong();
        quote.last = rows->value(5).toLongLong();
        quote.high = rows->value(6).toLongLong();
        quote.low = rows->value(7).toLongLong();
        quote.volume = rows->value(8).toLongLong();
        quote.turnover = rows->value(9).toDouble();
        quote.traded = rows->value(10).toBool();
        quote.suspended = rows->value(11).toBool();
        m_state->board.add(std::move(quote));
    }
    rows->finish();
    m_state->persistedVersions.assign(static_cast<size_t>(m_state->board.quotes().size()), 0);

    QSqlQuery* q =
        sql.run("SELECT id, account_id, code, kind, price, quantity, frozen, order_time FROM mk_order"
                " WHERE status = 0 ORDER BY id",
                {});
    if (!q)
        return databaseFailure(sql.lastError());
    m_state->resting.clear();
    while (q->next()) {
        OrderRow order;
        order.id = q->value(0).toLongLong();
        order.accountId = q->value(1).toLongLong();
        order.code = q->value(2).toByteArray();
        order.kind = q->value(3).toByteArray().front();
        order.price = q->value(4).toLongLong();
        order.quantity = q->value(5).toLongLong();
        order.frozen = q->value(6).toDouble();
        order.orderTime = q->value(7).toByteArray();
        m_state->resting[order.code].append(order);
    }
    q->finish();

    QSqlQuery* version = sql.run("PRAGMA data_version", {});
    if (!version || !version->next())
        return databaseFailure(sql.lastError());
    m_state->dataVersion = version->value(0).toLongLong();
    version->finish();
    m_state->loaded = true;
    return Status::success();
}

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
    return due > m_state->tradeDay ? rollDay(due) : Status::success();
}

Status Market::syncWithOtherWriters()
{
    // The admin tool writes to the same file from its own process (a new account, the next trading
    // day); SQLite counts such commits, and the market then reads its state again.
    QSqlQuery* q = m_state->sql.run("PRAGMA data_version", {});
    if (!q || !q->next())
        return databaseFailure(m_state->sql.lastError());
    const qint64 version = q->value(0).toLongLong();
    q->finish();
    return version == m_state->dataVersion ? Status::success() : load();
}

Status Market::persistQuote(const SecurityQuote& quote)
{
    if (!m_state->sql.run("UPDATE mk_security SET prev_close = ?, open = ?, last = ?, high = ?, low = ?,"
                          " volume = ?, turnover = ?, traded = ? WHERE code = ?",
                          {quote.prevClose, quote.open, quote.last, quote.high, quote.low, quote.volume,
                           quote.turnover, quote.traded ? 1 : 0, quote.info.code}))
        return databaseFailure(m_state->sql.lastError());
    return Status::success();
}

Status Market::persistQuotes()
{
    const QList<SecurityQuote>& quotes = m_state->board.quotes();
    for (qsizetype i = 0; i < quotes.size(); ++i) {
        quint64& persisted = m_state->persistedVersions[static_cast<size_t>(i)];
        if (persisted == quotes[i].version)
            continue;
        if (Status written = persistQuote(quotes[i]); !written)
            return written;
        persisted = quotes[i].version;
    }
    return Status::success();
}

Status Market::openAccount(qint64 accountId, double initialCapital)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return loaded;
    const double capital = roundCents(initialCapital);
    if (!m_state->sql.run("INSERT OR IGNORE INTO mk_account (account_id, initial, available, last_close,"
                          " week_start, month_start) VALUES (?, ?, ?, ?, ?, ?)",
                          {accountId, capital, capital, capital, capital, capital}))
        return databaseFailure(m_state->sql.lastError());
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
    const QTime t = now.time();
    return (t >= QTime(9, 30) && t < QTime(11, 30)) || (t >= QTime(13, 0) && t < QTime(15, 0));
}

QByteArray Market::quoteReply(const QList<QByteArray>& codes, const QByteArray& fields)
{
    // Quotes answer from memory; the next step brings them up to date with other writers.
    if (!m_state->loaded && !ensureLoaded())
        return QByteArray();
    return m_state->board.reply(codes, fields);
}

void Market::step()
{
    if (!ensureLoaded() || !matchingOpen())
        return;
    m_state->board.walk(m_state->random);
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return;
    QList<OrderRow> filled;
    if (!matchResting(filled) || !persistQuotes())
        return;
    if (!transaction.commit()) {
        std::fill(m_state->persistedVersions.begin(), m_state->persistedVersions.end(), 0);
        return;
    }
    for (const OrderRow& order : filled)
        m_state->forgetResting(order);
}

Status Market::matchResting(QList<OrderRow>& filled)
{
    for (auto it = m_state->resting.cbegin(); it != m_state->resting.cend(); ++it) {
        SecurityQuote* quote = m_state->board.find(it.key());
        if (!quote || !quote->tradable())
            continue;
        for (const OrderRow& order : it.value()) {
            const Mils dealPrice = dealPriceNow(*quote, order.kind, order.price);
            if (dealPrice == 0)
                continue;
            if (Status done = fill(order, dealPrice, std::nullopt, true); !done)
                return done;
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
    return rollDay(nextTradingDay(m_state->tradeDay));
}

Status Market::rollDay(const QDate& newDay)
{
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return databaseFailure(m_db.lastError().text());
    if (Status expired = expireRestingOrders(); !expired)
        return expired;
    if (!m_state->sql.run("UPDATE mk_holding SET sellable = quantity", {}))
        return databaseFailure(m_state->sql.lastError());
    if (Status accounts = rollAccounts(m_state->tradeDay, newDay); !accounts)
        return accounts;
    m_state->board.rollDay();
    if (Status persisted = persistQuotes(); !persisted)
        return persisted;
    if (!m_state->sql.run("INSERT OR REPLACE INTO mk_state (key, value) VALUES ('trade_day', ?)",
                          {dayText(newDay)}))
        return databaseFailure(m_state->sql.lastError());
    if (!transaction.commit()) {
        const QString error = m_db.lastError().text();
        // The board moved ahead of the database: read it back.
        if (Status reloaded = load(); !reloaded)
            return reloaded;
        return databaseFailure(error);
    }
    m_state->tradeDay = newDay;
    m_state->resting.clear();
    return Status::success();
}

Status Market::expireRestingOrders()
{
    PreparedStatements& sql = m_state->sql;
    QSqlQuery* q =
        sql.run("SELECT id, account_id, code, kind, quantity, frozen FROM mk_order WHERE status = 0", {});
    if (!q)
        return databaseFailure(sql.lastError());
    QList<OrderRow> resting;
    while (q->next()) {
        OrderRow order;
        order.id = q->value(0).toLongLong();
        order.accountId = q->value(1).toLongLong();
        order.code = q->value(2).toByteArray();
        order.kind = q->value(3).toByteArray().front();
        order.quantity = q->value(4).toLongLong();
        order.frozen = q->value(5).toDouble();
        resting.append(order);
    }
    q->finish();
    for (const OrderRow& order : resting) {
        const bool ok =
            order.kind == 'r'
                ? sql.run("UPDATE mk_account SET available = available + ?, frozen = frozen - ? WHERE "
                          "account_id = ?",
                          {order.frozen, order.frozen, order.accountId}) != nullptr
                : sql.run("UPDATE mk_holding SET sellable = sellable + ? WHERE account_id = ? AND code = ?",
                          {order.quantity, order.accountId, order.code}) != nullptr;
        if (!ok || !sql.run("UPDATE mk_order SET status = 2 WHERE id = ?", {order.id}))
            return databaseFailure(sql.lastError());
    }
    return Status::success();
}

Status Market::rollAccounts(const QDate& oldDay, const QDate& newDay)
{
    PreparedStatements& sql = m_state->sql;
    const std::optional<QHash<qint64, double>> assets = allAssets(sql, m_state->board);
    if (!assets)
        return databaseFailure(sql.lastError());
    QSqlQuery* q =
        sql.run("SELECT account_id, last_close, week_start, month_start, level, week_gain, month_gain"
                " FROM mk_account",
                {});
    if (!q)
        return databaseFailure(sql.lastError());
    struct Roll
    {
        qint64 id;
        double lastClose, weekStart, monthStart;
        int level;
        double weekGain, monthGain;
    };
    QList<Roll> rolls;
    while (q->next())
        rolls.append({q->value(0).toLongLong(), q->value(1).toDouble(), q->value(2).toDouble(),
                      q->value(3).toDouble(), q->value(4).toInt(), q->value(5).toDouble(),
                      q->value(6).toDouble()});
    q->finish();
    const bool newWeek = oldDay.addDays(7 - oldDay.dayOfWeek()) < newDay;
    const bool newMonth = oldDay.month() != newDay.month() || oldDay.year() != newDay.year();
    for (Roll& r : rolls) {
        const double close = roundCents(assets->value(r.id));
        const double dayGain = percentOf(close - r.lastClose, r.lastClose);
        if (newWeek) {
            r.weekGain = percentOf(close - r.weekStart, r.weekStart);
            r.weekStart = close;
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
        if (!sql.run("UPDATE mk_account SET days = days + 1, day_gain = ?, last_close = ?, week_gain = ?,"
                     " week_start = ?, month_gain = ?, month_start = ?, level = ?, prev_rank = ?"
                     " WHERE account_id = ?",
                     {dayGain, close, r.weekGain, r.weekStart, r.monthGain, r.monthStart, r.level,
                      rankOf(*assets, r.id), r.id}))
            return databaseFailure(sql.lastError());
    }
    return Status::success();
}

} // namespace morlix::server
