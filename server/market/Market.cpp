#include "Market.h"

#include "PreparedStatements.h"
#include "QuoteBoard.h"
#include "SecurityCatalog.h"
#include "SecurityRules.h"

#include "common/GbkCodec.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <random>

namespace morlix::server {

namespace {

constexpr qint64 maxQuantity = 100'000'000;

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

enum OrderStatus { Reported = 0, Filled = 1, Cancelled = 2 };

QByteArray statusName(int status)
{
    switch (status) {
    case Reported:
        return toGbk(u"已报");
    case Filled:
        return toGbk(u"已成");
    case Cancelled:
        return toGbk(u"已撤");
    default:
        return toGbk(u"废单");
    }
}

QByteArray ratingName(int level)
{
    static const char16_t* const names[] = {u"初段", u"一段", u"二段", u"三段", u"四段",
                                            u"五段", u"六段", u"七段", u"八段", u"九段"};
    return toGbk(names[std::clamp(level, 0, 9)]);
}

bool isTradingDay(const QDate& day)
{
    return day.dayOfWeek() <= 5;
}

QDate nextTradingDay(QDate day)
{
    do {
        day = day.addDays(1);
    } while (!isTradingDay(day));
    return day;
}

QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

QByteArray timeText(const QDateTime& when)
{
    return when.time().toString(QStringLiteral("hh:mm:ss")).toLatin1();
}

Status databaseFailure(const QString& detail)
{
    return Status::failure(QStringLiteral("系统繁忙，请稍后再试（%1）").arg(detail));
}

double percentOf(double part, double base)
{
    return base > 0 ? part * 100.0 / base : 0.0;
}

} // namespace

struct Market::Order
{
    qint64 id = 0;
    qint64 accountId = 0;
    QByteArray code;
    char kind = 'r';
    Mils price = 0;
    qint64 quantity = 0;
    double frozen = 0.0;
    QByteArray orderTime;
};

struct Market::State
{
    explicit State(QSqlDatabase db) : sql(std::move(db)) {}

    PreparedStatements sql;
    QuoteBoard board;
    std::vector<quint64> persistedVersions;
    std::mt19937_64 random;
    QDate tradeDay;
    bool loaded = false;
};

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
            if (!sql.run("INSERT INTO mk_security (code, name, pinyin, prev_close) VALUES (?, ?, ?, ?)",
                         {security.code, toGbk(security.name), security.pinyin, security.prevClose}))
                return databaseFailure(sql.lastError());
        }
        QDate firstDay = m_clock.now().date();
        if (!isTradingDay(firstDay))
            firstDay = nextTradingDay(firstDay);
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
        quote.info.market = isShanghaiCode(quote.info.code) ? '1' : '0';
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
    m_state->loaded = true;
    return Status::success();
}

Status Market::ensureLoaded()
{
    return m_state->loaded ? Status::success() : seedIfEmpty();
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
    if (!m_state->loaded && !const_cast<Market*>(this)->ensureLoaded())
        return list;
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

// ---- accounts ----

namespace {

struct HoldingRow
{
    QByteArray code;
    qint64 quantity = 0;
    qint64 sellable = 0;
    double buyCost = 0.0;
    double plCost = 0.0;
};

struct AccountRow
{
    double initial = 0.0;
    double available = 0.0;
    double frozen = 0.0;
    int days = 1;
    double dayGain = 0.0;
    double weekGain = 0.0;
    double monthGain = 0.0;
    int prevRank = 0;
    int level = 1;
    int sells = 0;
    int wins = 0;
    double tradedAmount = 0.0;
};

QString noAccountText()
{
    return QStringLiteral("没有找到您的资金帐户，请重新登录！");
}

} // namespace

namespace {

std::optional<AccountRow> readAccount(PreparedStatements& sql, qint64 accountId, QString& error)
{
    QSqlQuery* q =
        sql.run("SELECT initial, available, frozen, days, day_gain, week_gain, month_gain, prev_rank,"
                " level, sells, wins, traded_amount FROM mk_account WHERE account_id = ?",
                {accountId});
    if (!q) {
        error = sql.lastError();
        return std::nullopt;
    }
    if (!q->next()) {
        error = noAccountText();
        return std::nullopt;
    }
    AccountRow a;
    a.initial = q->value(0).toDouble();
    a.available = q->value(1).toDouble();
    a.frozen = q->value(2).toDouble();
    a.days = q->value(3).toInt();
    a.dayGain = q->value(4).toDouble();
    a.weekGain = q->value(5).toDouble();
    a.monthGain = q->value(6).toDouble();
    a.prevRank = q->value(7).toInt();
    a.level = q->value(8).toInt();
    a.sells = q->value(9).toInt();
    a.wins = q->value(10).toInt();
    a.tradedAmount = q->value(11).toDouble();
    q->finish();
    return a;
}

std::optional<QList<HoldingRow>> readHoldings(PreparedStatements& sql, qint64 accountId)
{
    QSqlQuery* q = sql.run("SELECT code, quantity, sellable, buy_cost, pl_cost FROM mk_holding"
                           " WHERE account_id = ? ORDER BY code",
                           {accountId});
    if (!q)
        return std::nullopt;
    QList<HoldingRow> rows;
    while (q->next())
        rows.append({q->value(0).toByteArray(), q->value(1).toLongLong(), q->value(2).toLongLong(),
                     q->value(3).toDouble(), q->value(4).toDouble()});
    q->finish();
    return rows;
}

double marketValue(const QuoteBoard& board, const QList<HoldingRow>& holdings)
{
    double value = 0.0;
    for (const HoldingRow& h : holdings) {
        if (const SecurityQuote* quote = board.find(h.code))
            value += static_cast<double>(h.quantity) * static_cast<double>(quote->reference()) / 1000.0;
    }
    return value;
}

// Total assets of every account, for ranks.
std::optional<QHash<qint64, double>> allAssets(PreparedStatements& sql, const QuoteBoard& board)
{
    QHash<qint64, double> assets;
    QSqlQuery* accounts = sql.run("SELECT account_id, available + frozen FROM mk_account", {});
    if (!accounts)
        return std::nullopt;
    while (accounts->next())
        assets.insert(accounts->value(0).toLongLong(), accounts->value(1).toDouble());
    accounts->finish();
    QSqlQuery* holdings = sql.run("SELECT account_id, code, quantity FROM mk_holding", {});
    if (!holdings)
        return std::nullopt;
    while (holdings->next()) {
        if (const SecurityQuote* quote = board.find(holdings->value(1).toByteArray())) {
            assets[holdings->value(0).toLongLong()] += static_cast<double>(holdings->value(2).toLongLong()) *
                                                       static_cast<double>(quote->reference()) / 1000.0;
        }
    }
    holdings->finish();
    return assets;
}

int rankOf(const QHash<qint64, double>& assets, qint64 accountId)
{
    const double mine = roundCents(assets.value(accountId));
    int rank = 1;
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        if (roundCents(it.value()) > mine)
            ++rank;
    }
    return rank;
}

} // namespace

Result<QByteArray> Market::moneyReply(qint64 accountId)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    QString error;
    const std::optional<AccountRow> account = readAccount(m_state->sql, accountId, error);
    if (!account)
        return Result<QByteArray>::failure(error);
    const std::optional<QList<HoldingRow>> holdings = readHoldings(m_state->sql, accountId);
    if (!holdings)
        return Result<QByteArray>::failure(databaseFailure(m_state->sql.lastError()).error());
    const double total = account->available + account->frozen + marketValue(m_state->board, *holdings);
    return amountText(account->available) + ',' + amountText(total);
}

Result<QByteArray> Market::stocksReply(qint64 accountId)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    QString error;
    if (!readAccount(m_state->sql, accountId, error))
        return Result<QByteArray>::failure(error);
    const std::optional<QList<HoldingRow>> holdings = readHoldings(m_state->sql, accountId);
    if (!holdings)
        return Result<QByteArray>::failure(databaseFailure(m_state->sql.lastError()).error());
    QByteArray out;
    for (const HoldingRow& h : *holdings) {
        const SecurityQuote* quote = m_state->board.find(h.code);
        const int decimals = quote ? quote->decimals() : 2;
        if (!out.isEmpty())
            out.append('|');
        out.append(h.code + ',' + (quote ? quote->info.name : QByteArray()) + ',' +
                   QByteArray::number(h.sellable) + ',' + QByteArray::number(h.buyCost, 'f', decimals));
    }
    return out;
}

Result<QByteArray> Market::fundFigures(qint64 accountId)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    QString error;
    const std::optional<AccountRow> account = readAccount(m_state->sql, accountId, error);
    if (!account)
        return Result<QByteArray>::failure(error);
    const std::optional<QList<HoldingRow>> holdings = readHoldings(m_state->sql, accountId);
    const std::optional<QHash<qint64, double>> assets = allAssets(m_state->sql, m_state->board);
    if (!holdings || !assets)
        return Result<QByteArray>::failure(databaseFailure(m_state->sql.lastError()).error());
    const double stockValue = marketValue(m_state->board, *holdings);
    const double total = account->available + account->frozen + stockValue;
    const double gain = percentOf(total - account->initial, account->initial);
    const int rank = rankOf(*assets, accountId);
    const QList<QByteArray> items = {
        amountText(account->available),
        amountText(total),
        amountText(gain / std::max(1, account->days)),
        amountText(account->dayGain),
        amountText(account->weekGain),
        amountText(account->monthGain),
        amountText(gain),
        amountText(percentOf(account->wins, account->sells)),
        amountText(percentOf(account->tradedAmount, account->initial)),
        QByteArray::number(rank),
        QByteArray::number(account->prevRank > 0 ? account->prevRank - rank : 0),
        amountText(percentOf(stockValue, total)) + '%',
        ratingName(account->level),
    };
    return items.join(',');
}

Result<QByteArray> Market::holdingsRows(qint64 accountId)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    QString error;
    if (!readAccount(m_state->sql, accountId, error))
        return Result<QByteArray>::failure(error);
    const std::optional<QList<HoldingRow>> holdings = readHoldings(m_state->sql, accountId);
    if (!holdings)
        return Result<QByteArray>::failure(databaseFailure(m_state->sql.lastError()).error());
    QList<QByteArray> rows;
    for (const HoldingRow& h : *holdings) {
        const SecurityQuote* quote = m_state->board.find(h.code);
        if (!quote)
            continue;
        const int decimals = quote->decimals();
        const double price = static_cast<double>(quote->reference()) / 1000.0;
        const double prevClose = static_cast<double>(quote->prevClose) / 1000.0;
        const double rate = buyFeeRate(quote->info.kind) + sellFeeRate(quote->info.kind);
        const QList<QByteArray> items = {
            h.code,
            quote->info.name,
            QByteArray::number(h.quantity),
            QByteArray::number(h.sellable),
            QByteArray::number(h.buyCost, 'f', decimals),
            QByteArray::number(h.plCost, 'f', decimals),
            priceText(quote->reference(), decimals),
            amountText(quote->traded ? percentOf(price - prevClose, prevClose) : 0.0),
            amountText(percentOf(price - h.plCost, h.plCost)),
            amountText((price - h.plCost) * static_cast<double>(h.quantity)),
            amountText(price * static_cast<double>(h.quantity)),
            QByteArray::number(h.plCost * (1 + rate), 'f', decimals),
            quote->suspended ? toGbk(u"停牌") : toGbk(u"正常"),
        };
        rows.append(items.join(','));
    }
    return rows.join(';');
}

// ---- orders ----

Result<QByteArray> Market::placeOrder(qint64 accountId, const QByteArray& message)
{
    using R = Result<QByteArray>;
    QList<QByteArray> fields = message.split(',');
    for (QByteArray& field : fields)
        field = field.trimmed();
    const QByteArray kindText = fields.value(0);
    if (kindText != "r" && kindText != "c" && kindText != "d")
        return R::failure(QStringLiteral("委托类别不正确，只能买入、卖出或撤单！"));
    const char kind = kindText[0];
    if (fields.size() != (kind == 'd' ? 8 : 7))
        return R::failure(QStringLiteral("委托信息不完整，请重新下单！"));
    const QTime now = m_clock.now().time();
    if (now >= QTime(15, 1) && now < QTime(16, 30))
        return R::failure(QStringLiteral("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
    if (Status loaded = ensureLoaded(); !loaded)
        return R::failure(loaded.error());
    if (kind == 'd')
        return cancelOrder(accountId, fields);

    Order order;
    order.accountId = accountId;
    order.kind = kind;
    order.code = fields[1];
    SecurityQuote* quote = m_state->board.find(order.code);
    if (!quote)
        return R::failure(QStringLiteral("没有该股票代码，请重新输入！"));
    if (quote->info.kind == 'I')
        return R::failure(QStringLiteral("指数不能买卖，请重新输入股票代码！"));
    if (quote->suspended)
        return R::failure(QStringLiteral("该股票今日停牌，不允许委托！"));
    order.price = parsePrice(fields[5]);
    if (order.price <= 0 || order.price % quote->tick() != 0)
        return R::failure(QStringLiteral("委托价格不正确，请重新输入！"));
    if (quote->limits.limited && (order.price < quote->limits.lower || order.price > quote->limits.upper))
        return R::failure(QStringLiteral("委托价格超出了涨跌幅限制，请重新输入！"));
    bool numeric = false;
    order.quantity = fields[6].toLongLong(&numeric);
    if (!numeric || order.quantity <= 0 || order.quantity > maxQuantity)
        return R::failure(QStringLiteral("输入的委托数量不正确，请重新输入！"));
    if (kind == 'r' && order.quantity % 100 != 0)
        return R::failure(QStringLiteral("委托数量必须大于0且为100的整数倍，请重新输入委托数量！"));
    order.orderTime = timeText(m_clock.now());

    PreparedStatements& sql = m_state->sql;
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return R::failure(databaseFailure(m_db.lastError().text()).error());
    QString error;
    const std::optional<AccountRow> account = readAccount(sql, accountId, error);
    if (!account)
        return R::failure(error);
    const double amount = static_cast<double>(order.quantity) * static_cast<double>(order.price) / 1000.0;
    if (kind == 'r') {
        order.frozen = roundCents(amount * (1 + buyFeeRate(quote->info.kind)));
        if (order.frozen > account->available + 0.001)
            return R::failure(QStringLiteral("可用资金不足，不能买入！"));
        if (!sql.run(
                "UPDATE mk_account SET available = available - ?, frozen = frozen + ? WHERE account_id = ?",
                {order.frozen, order.frozen, accountId}))
            return R::failure(databaseFailure(sql.lastError()).error());
    } else {
        QSqlQuery* held =
            sql.run("SELECT quantity, sellable FROM mk_holding WHERE account_id = ? AND code = ?",
                    {accountId, order.code});
        if (!held)
            return R::failure(databaseFailure(sql.lastError()).error());
        const bool found = held->next();
        const qint64 quantity = found ? held->value(0).toLongLong() : 0;
        const qint64 sellable = found ? held->value(1).toLongLong() : 0;
        held->finish();
        if (!found)
            return R::failure(QStringLiteral("您没有该股票，不能卖出！"));
        if (sellable < order.quantity) {
            return R::failure(quantity >= order.quantity
                                  ? QStringLiteral("可卖数量不足：当日买入的股票下一个交易日才能卖出！")
                                  : QStringLiteral("可卖数量不足，不能卖出！"));
        }
        if (!sql.run("UPDATE mk_holding SET sellable = sellable - ? WHERE account_id = ? AND code = ?",
                     {order.quantity, accountId, order.code}))
            return R::failure(databaseFailure(sql.lastError()).error());
    }
    QSqlQuery* inserted = sql.run("INSERT INTO mk_order (account_id, trade_day, code, kind, price, quantity,"
                                  " order_time, status, frozen) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
                                  {accountId, dayText(m_state->tradeDay), order.code, QByteArray(1, kind),
                                   order.price, order.quantity, order.orderTime, order.frozen});
    if (!inserted)
        return R::failure(databaseFailure(sql.lastError()).error());
    order.id = inserted->lastInsertId().toLongLong();

    Mils dealPrice = 0;
    if (matchingOpen()) {
        const Book book = QuoteBoard::bookOf(*quote);
        if (kind == 'r' && book.asks[0].volume > 0 && order.price >= book.asks[0].price)
            dealPrice = book.asks[0].price;
        else if (kind == 'c' && book.bids[0].volume > 0 && order.price <= book.bids[0].price)
            dealPrice = book.bids[0].price;
    }
    if (dealPrice > 0) {
        if (Status filled = fill(order, dealPrice); !filled)
            return R::failure(filled.error());
    }
    // The deal moves the last price; it is written with the order so that a restart shows it.
    SecurityQuote traded = *quote;
    if (dealPrice > 0) {
        m_state->board.recordTrade(traded, dealPrice, order.quantity);
        if (Status persisted = persistQuote(traded); !persisted)
            return R::failure(persisted.error());
    }
    if (!transaction.commit())
        return R::failure(databaseFailure(m_db.lastError().text()).error());
    if (dealPrice > 0) {
        *quote = std::move(traded);
        m_state->persistedVersions[static_cast<size_t>(quote - m_state->board.quotes().data())] =
            quote->version;
    }
    return toGbk(QStringLiteral("委托已受理，合同号：%1").arg(order.id));
}

Result<QByteArray> Market::cancelOrder(qint64 accountId, const QList<QByteArray>& fields)
{
    using R = Result<QByteArray>;
    bool numeric = false;
    const qint64 contract = fields[7].toLongLong(&numeric);
    if (!numeric || contract <= 0)
        return R::failure(QStringLiteral("合同号不正确，不能撤单！"));
    PreparedStatements& sql = m_state->sql;
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return R::failure(databaseFailure(m_db.lastError().text()).error());
    QSqlQuery* q = sql.run("SELECT account_id, code, kind, price, quantity, status, frozen FROM mk_order"
                           " WHERE id = ?",
                           {contract});
    if (!q)
        return R::failure(databaseFailure(sql.lastError()).error());
    if (!q->next() || q->value(0).toLongLong() != accountId) {
        q->finish();
        return R::failure(QStringLiteral("没有找到合同号为%1的委托，不能撤单！").arg(contract));
    }
    const QByteArray code = q->value(1).toByteArray();
    const QByteArray kind = q->value(2).toByteArray();
    const Mils price = q->value(3).toLongLong();
    const qint64 quantity = q->value(4).toLongLong();
    const int status = q->value(5).toInt();
    const double frozen = q->value(6).toDouble();
    q->finish();
    if (kind == "d")
        return R::failure(QStringLiteral("撤单委托不能再撤销！"));
    if (status != Reported)
        return R::failure(QStringLiteral("该委托已成交或已撤销，不能撤单！"));

    bool ok = sql.run("UPDATE mk_order SET status = 2 WHERE id = ?", {contract}) != nullptr;
    if (ok && kind == "r") {
        ok = sql.run(
                 "UPDATE mk_account SET available = available + ?, frozen = frozen - ? WHERE account_id = ?",
                 {frozen, frozen, accountId}) != nullptr;
    } else if (ok) {
        ok = sql.run("UPDATE mk_holding SET sellable = sellable + ? WHERE account_id = ? AND code = ?",
                     {quantity, accountId, code}) != nullptr;
    }
    const QByteArray now = timeText(m_clock.now());
    ok = ok && sql.run("INSERT INTO mk_order (account_id, trade_day, code, kind, price, quantity, order_time,"
                       " status, deal_time, target) VALUES (?, ?, ?, 'd', ?, ?, ?, 1, ?, ?)",
                       {accountId, dayText(m_state->tradeDay), code, price, quantity, now, now, contract});
    if (!ok)
        return R::failure(databaseFailure(sql.lastError()).error());
    if (!transaction.commit())
        return R::failure(databaseFailure(m_db.lastError().text()).error());
    return toGbk(QStringLiteral("撤单已受理，合同号：%1").arg(contract));
}

Status Market::fill(const Order& order, Mils dealPrice)
{
    PreparedStatements& sql = m_state->sql;
    const SecurityQuote* quote = m_state->board.find(order.code);
    const char securityKind = quote ? quote->info.kind : 'A';
    const double amount = static_cast<double>(order.quantity) * static_cast<double>(dealPrice) / 1000.0;
    const QByteArray dealTime = timeText(m_clock.now());

    QSqlQuery* held = sql.run("SELECT quantity, sellable, buy_cost, pl_cost FROM mk_holding"
                              " WHERE account_id = ? AND code = ?",
                              {order.accountId, order.code});
    if (!held)
        return databaseFailure(sql.lastError());
    HoldingRow h;
    const bool found = held->next();
    if (found) {
        h.quantity = held->value(0).toLongLong();
        h.sellable = held->value(1).toLongLong();
        h.buyCost = held->value(2).toDouble();
        h.plCost = held->value(3).toDouble();
    }
    held->finish();

    double fee = 0.0;
    double plCost = 0.0;
    double yield = 0.0;
    double profit = 0.0;
    bool ok = true;
    if (order.kind == 'r') {
        fee = roundCents(amount * buyFeeRate(securityKind));
        const double cost = amount + fee;
        const qint64 quantity = h.quantity + order.quantity;
        const double buyCost =
            (static_cast<double>(h.quantity) * h.buyCost + cost) / static_cast<double>(quantity);
        plCost = (static_cast<double>(h.quantity) * h.plCost + cost) / static_cast<double>(quantity);
        ok = sql.run("UPDATE mk_account SET available = available + ?, frozen = frozen - ?,"
                     " traded_amount = traded_amount + ? WHERE account_id = ?",
                     {order.frozen - cost, order.frozen, amount, order.accountId}) != nullptr;
        ok = ok && sql.run("INSERT INTO mk_holding (account_id, code, quantity, sellable, buy_cost, pl_cost)"
                           " VALUES (?, ?, ?, 0, ?, ?) ON CONFLICT (account_id, code) DO UPDATE SET"
                           " quantity = excluded.quantity, buy_cost = excluded.buy_cost,"
                           " pl_cost = excluded.pl_cost",
                           {order.accountId, order.code, quantity, buyCost, plCost});
    } else {
        fee = roundCents(amount * sellFeeRate(securityKind));
        const double proceeds = amount - fee;
        const qint64 remaining = h.quantity - order.quantity;
        plCost = h.plCost;
        profit = roundCents(proceeds - static_cast<double>(order.quantity) * h.plCost);
        yield = percentOf(static_cast<double>(dealPrice) / 1000.0 - h.plCost, h.plCost);
        ok = sql.run("UPDATE mk_account SET available = available + ?, traded_amount = traded_amount + ?,"
                     " sells = sells + 1, wins = wins + ? WHERE account_id = ?",
                     {proceeds, amount, profit > 0 ? 1 : 0, order.accountId}) != nullptr;
        if (remaining > 0) {
            const double newPlCost =
                (static_cast<double>(h.quantity) * h.plCost - proceeds) / static_cast<double>(remaining);
            ok = ok &&
                 sql.run("UPDATE mk_holding SET quantity = ?, pl_cost = ? WHERE account_id = ? AND code = ?",
                         {remaining, newPlCost, order.accountId, order.code});
        } else {
            ok = ok && sql.run("DELETE FROM mk_holding WHERE account_id = ? AND code = ?",
                               {order.accountId, order.code});
        }
    }
    ok = ok && sql.run("UPDATE mk_order SET status = 1, deal_price = ?, deal_time = ? WHERE id = ?",
                       {dealPrice, dealTime, order.id});
    ok = ok &&
         sql.run("INSERT INTO mk_deal (order_id, account_id, trade_day, code, kind, order_price, quantity,"
                 " pl_cost, order_time, deal_price, deal_time, fee, yield, profit)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {order.id, order.accountId, dayText(m_state->tradeDay), order.code,
                  QByteArray(1, order.kind), order.price, order.quantity, plCost, order.orderTime, dealPrice,
                  dealTime, fee, yield, profit});
    return ok ? Status::success() : databaseFailure(sql.lastError());
}

Result<QByteArray> Market::entrustReply(qint64 accountId, const QByteArray& type)
{
    using R = Result<QByteArray>;
    if (type != "0" && type != "1")
        return R::failure(QStringLiteral("委托列表类型不正确！"));
    if (Status loaded = ensureLoaded(); !loaded)
        return R::failure(loaded.error());
    PreparedStatements& sql = m_state->sql;
    QString error;
    if (!readAccount(sql, accountId, error))
        return R::failure(error);
    QSqlQuery* q = sql.run("SELECT id, code, kind, price, quantity, order_time, deal_price, deal_time, status"
                           " FROM mk_order WHERE account_id = ? AND trade_day = ? ORDER BY id",
                           {accountId, dayText(m_state->tradeDay)});
    if (!q)
        return R::failure(databaseFailure(sql.lastError()).error());
    const bool openOnly = type == "1";
    QList<QByteArray> records;
    while (q->next()) {
        const QByteArray kind = q->value(2).toByteArray();
        const int status = q->value(8).toInt();
        if (openOnly && (status != Reported || kind == "d"))
            continue;
        const QByteArray code = q->value(1).toByteArray();
        const SecurityQuote* quote = m_state->board.find(code);
        const int decimals = quote ? quote->decimals() : 2;
        const QList<QByteArray> items = {
            q->value(0).toByteArray(),
            code,
            quote ? quote->info.name : QByteArray(),
            kind,
            priceText(q->value(3).toLongLong(), decimals),
            q->value(4).toByteArray(),
            q->value(5).toByteArray(),
            priceText(q->value(6).toLongLong(), decimals),
            q->value(7).toByteArray(),
            statusName(status),
        };
        records.append(items.join(','));
    }
    q->finish();
    return records.join(';');
}

Result<QByteArray> Market::dealReply(qint64 accountId)
{
    using R = Result<QByteArray>;
    if (Status loaded = ensureLoaded(); !loaded)
        return R::failure(loaded.error());
    PreparedStatements& sql = m_state->sql;
    QString error;
    if (!readAccount(sql, accountId, error))
        return R::failure(error);
    QSqlQuery* q =
        sql.run("SELECT order_id, code, kind, order_price, quantity, pl_cost, order_time, deal_price,"
                " deal_time, fee, yield, profit FROM mk_deal WHERE account_id = ? AND trade_day = ?"
                " ORDER BY id",
                {accountId, dayText(m_state->tradeDay)});
    if (!q)
        return R::failure(databaseFailure(sql.lastError()).error());
    QList<QByteArray> records;
    while (q->next()) {
        const QByteArray code = q->value(1).toByteArray();
        const SecurityQuote* quote = m_state->board.find(code);
        const int decimals = quote ? quote->decimals() : 2;
        const QList<QByteArray> items = {
            q->value(0).toByteArray(),
            code,
            quote ? quote->info.name : QByteArray(),
            quote ? priceText(quote->reference(), decimals) : QByteArray("0.00"),
            q->value(2).toByteArray() == "r" ? toGbk(u"买入") : toGbk(u"卖出"),
            priceText(q->value(3).toLongLong(), decimals),
            q->value(4).toByteArray(),
            QByteArray::number(q->value(5).toDouble(), 'f', decimals),
            q->value(6).toByteArray(),
            priceText(q->value(7).toLongLong(), decimals),
            q->value(8).toByteArray(),
            amountText(q->value(9).toDouble()),
            amountText(q->value(10).toDouble()),
            amountText(q->value(11).toDouble()),
        };
        records.append(items.join(','));
    }
    q->finish();
    return records.join(';');
}

// ---- quotes and the trading day ----

QByteArray Market::quoteReply(const QList<QByteArray>& codes, const QByteArray& fields)
{
    if (!ensureLoaded())
        return QByteArray();
    return m_state->board.reply(codes, fields);
}

void Market::step()
{
    if (!ensureLoaded())
        return;
    const QDate today = m_clock.now().date();
    if (today > m_state->tradeDay && (m_options.alwaysOpen || isTradingDay(today))) {
        if (!rollDay(today))
            return;
    }
    if (!matchingOpen())
        return;
    m_state->board.walk(m_state->random);
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return;
    if (!matchResting() || !persistQuotes())
        return;
    if (!transaction.commit())
        std::fill(m_state->persistedVersions.begin(), m_state->persistedVersions.end(), 0);
}

Status Market::matchResting()
{
    PreparedStatements& sql = m_state->sql;
    QSqlQuery* q =
        sql.run("SELECT id, account_id, code, kind, price, quantity, frozen, order_time FROM mk_order"
                " WHERE status = 0 ORDER BY id",
                {});
    if (!q)
        return databaseFailure(sql.lastError());
    QList<Order> resting;
    while (q->next()) {
        Order order;
        order.id = q->value(0).toLongLong();
        order.accountId = q->value(1).toLongLong();
        order.code = q->value(2).toByteArray();
        order.kind = q->value(3).toByteArray().front();
        order.price = q->value(4).toLongLong();
        order.quantity = q->value(5).toLongLong();
        order.frozen = q->value(6).toDouble();
        order.orderTime = q->value(7).toByteArray();
        resting.append(order);
    }
    q->finish();
    for (const Order& order : resting) {
        SecurityQuote* quote = m_state->board.find(order.code);
        if (!quote || !quote->tradable())
            continue;
        const Book book = QuoteBoard::bookOf(*quote);
        Mils dealPrice = 0;
        if (order.kind == 'r' && book.asks[0].volume > 0 && order.price >= book.asks[0].price)
            dealPrice = book.asks[0].price;
        else if (order.kind == 'c' && book.bids[0].volume > 0 && order.price <= book.bids[0].price)
            dealPrice = book.bids[0].price;
        if (dealPrice == 0)
            continue;
        if (Status filled = fill(order, dealPrice); !filled)
            return filled;
        m_state->board.recordTrade(*quote, dealPrice, order.quantity);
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
    return Status::success();
}

Status Market::expireRestingOrders()
{
    PreparedStatements& sql = m_state->sql;
    QSqlQuery* q =
        sql.run("SELECT id, account_id, code, kind, quantity, frozen FROM mk_order WHERE status = 0", {});
    if (!q)
        return databaseFailure(sql.lastError());
    QList<Order> resting;
    while (q->next()) {
        Order order;
        order.id = q->value(0).toLongLong();
        order.accountId = q->value(1).toLongLong();
        order.code = q->value(2).toByteArray();
        order.kind = q->value(3).toByteArray().front();
        order.quantity = q->value(4).toLongLong();
        order.frozen = q->value(5).toDouble();
        resting.append(order);
    }
    q->finish();
    for (const Order& order : resting) {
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
