/*
 * Holds the quotes in one list, with an index from packed codes to list positions, moves them at
 * random and turns them into reply text. Quotes enter through add(), which sets their limits;
 * walk() moves those not suspended, and a move that is not skipped ends in recordTrade(). Both
 * recordTrade() and rollDay() raise the quote's version, which makes reply() render the cached
 * record again. The book is not stored but worked out from the reference price.
 */
#include "QuoteBoard.h"

#include "BitMix.h"

#include <algorithm>

namespace morlix::server {

namespace {

// Volume shown at one book level: depends only on the quote's figures, so repeated requests between
// two moves, and a restart, answer the same book.
qint64 levelVolume(const SecurityQuote& quote, int level)
{
    const quint64 state = static_cast<quint64>(quote.volume) * 31 + static_cast<quint64>(quote.reference());
    const quint64 key = qHash(quote.info.code) ^ (state * 0x9e3779b97f4a7c15ULL) ^ quint64(level);
    return static_cast<qint64>(mixBits(key) % 300 + 1) * 100;
}

// Gives 0 to bound - 1; bound must not be 0, since the remainder would be undefined.
quint64 below(std::mt19937_64& random, quint64 bound)
{
    return random() % bound;
}

// The code's bytes and its length in one number; 0 for a code of more than seven bytes.
quint64 codeKey(QByteArrayView code)
{
    if (code.size() > 7)
        return 0;
    // The length sits above the 56 bits that seven characters can fill, so codes of different
    // length never share a key: "600000" gives 0x0600303030303036.
    quint64 key = static_cast<quint64>(code.size()) << 56;
    for (qsizetype i = 0; i < code.size(); ++i)
        key |= static_cast<quint64>(static_cast<unsigned char>(code[i])) << (8 * i);
    return key;
}

} // namespace

void QuoteBoard::clear()
{
    m_quotes.clear();
    m_index.clear();
}

void QuoteBoard::add(SecurityQuote quote)
{
    quote.limits = limitPricesOf(quote.info.kind, quote.info.name, quote.prevClose);
    const qsizetype position = m_quotes.size();
    // Position and keys are taken before the quote is moved into the list. Adding a code again
    // points the index at the newer entry.
    m_index.insert(codeKey(quote.info.code), position);
    m_index.insert(codeKey(QuoteCode(QByteArrayView(quote.info.code))), position);
    // Appending may relocate the list, so pointers from find() must not be kept across add().
    m_quotes.append(std::move(quote));
}

const SecurityQuote* QuoteBoard::find(QByteArrayView code) const
{
    if (code.size() != 6)
        return nullptr;
    const auto it = m_index.constFind(codeKey(code));
    return it == m_index.cend() ? nullptr : &m_quotes[*it];
}

SecurityQuote* QuoteBoard::find(QByteArrayView code)
{
    // Going through the const overload keeps this from calling itself.
    return const_cast<SecurityQuote*>(std::as_const(*this).find(code));
}

SecurityQuote* QuoteBoard::findRequested(QByteArrayView requested)
{
    if (requested.size() != 6 && requested.size() != 7)
        return nullptr;
    const auto it = m_index.constFind(codeKey(requested));
    return it == m_index.cend() ? nullptr : &m_quotes[*it];
}

Book QuoteBoard::bookOf(const SecurityQuote& quote)
{
    Book book;
    if (!quote.tradable())
        return book;
    const Mils reference = quote.reference();
    const Mils tick = quote.tick();
    // With reference 10500 and tick 10, asks run from 10510 to 10550 and bids from 10500 to 10460.
    // At the upper limit the asks drop out, while the first bid stays at the reference.
    for (int k = 0; k < 5; ++k) {
        const Mils ask = reference + (k + 1) * tick;
        if (!quote.limits.limited || ask <= quote.limits.upper)
            book.asks[k] = {ask, levelVolume(quote, k)};
        const Mils bid = reference - k * tick;
        if (bid > 0 && (!quote.limits.limited || bid >= quote.limits.lower))
            book.bids[k] = {bid, levelVolume(quote, k + 5)};
    }
    return book;
}

void QuoteBoard::move(SecurityQuote& quote, std::mt19937_64& random)
{
    const Mils tick = quote.tick();
    const Mils reference = quote.reference();
    const bool index = quote.info.kind == 'I';
    // An untraded security trades on half of its steps, a traded one on three in five; an index
    // always takes its first step.
    if (!quote.traded && !index && below(random, 2) != 0)
        return;
    if (quote.traded && below(random, 5) < 2)
        return;
    // Moves of up to a tenth of a percent, so that a day of steps seldom reaches a limit. Where one
    // tick is more than that, the price moves a tick less often.
    const Mils scale = reference / 1000;
    qint64 delta = 0;
    if (scale >= tick) {
        // Reference 32180 and tick 10 give scale 32 and reach 3, so delta is -3 to 3 ticks; 0
        // still records a trade.
        const qint64 reach = scale / tick;
        delta = static_cast<qint64>(below(random, static_cast<quint64>(2 * reach + 1))) - reach;
    } else if (static_cast<Mils>(below(random, static_cast<quint64>(tick))) < std::max<Mils>(scale, 1)) {
        delta = below(random, 2) == 0 ? -1 : 1;
    }
    // A pull back towards the previous close, stronger the further the price has gone, keeps most
    // prices inside their range all day.
    const Mils away = reference - quote.prevClose;
    if (quote.prevClose > 0 && delta * away > 0) {
        // Distance in thousandths of the previous close, capped at 60: at 5 percent away, an
        // outward step turns back in 50 of 100 draws.
        const quint64 pull =
            static_cast<quint64>(std::min<Mils>(60, (away < 0 ? -away : away) * 1000 / quote.prevClose));
        if (below(random, 100) < pull)
            delta = -delta;
    }
    Mils price = reference + delta * tick;
    if (quote.limits.limited) {
        price = std::clamp(price, quote.limits.lower, quote.limits.upper);
    } else {
        // Without limits the price stays between half and twice the previous close. The max in the
        // clamp below keeps its upper bound from falling under the floor when the previous close
        // is 0.
        const Mils floor = std::max(tick, quote.prevClose / 2 - quote.prevClose / 2 % tick);
        price = std::clamp(price, floor, std::max(floor, quote.prevClose * 2));
    }
    const qint64 lots = static_cast<qint64>(below(random, 50) + 1);
    recordTrade(quote, price, index ? lots * 1'000'000 : lots * 100);
}

void QuoteBoard::walk(std::mt19937_64& random)
{
    for (SecurityQuote& quote : m_quotes) {
        if (quote.suspended)
            continue;
        move(quote, random);
    }
}

void QuoteBoard::recordTrade(SecurityQuote& quote, Mils price, qint64 quantity)
{
    // High and low are 0 before the first trade; without this the minimum below would hold low at
    // 0.
    if (!quote.traded) {
        quote.traded = true;
        quote.open = price;
        quote.high = price;
        quote.low = price;
    }
    quote.last = price;
    quote.high = std::max(quote.high, price);
    quote.low = std::min(quote.low, price);
    quote.volume += quantity;
    quote.turnover += static_cast<double>(quantity) * static_cast<double>(price) / 1000.0;
    ++quote.version;
}

void QuoteBoard::rollDay()
{
    for (SecurityQuote& quote : m_quotes) {
        // The last price must be read before the reset; a security that did not trade keeps its
        // previous close.
        if (quote.traded)
            quote.prevClose = quote.last;
        quote.open = quote.last = quote.high = quote.low = 0;
        quote.volume = 0;
        quote.turnover = 0.0;
        quote.traded = false;
        quote.limits = limitPricesOf(quote.info.kind, quote.info.name, quote.prevClose);
        ++quote.version;
    }
}

QByteArray QuoteBoard::renderRecord(const SecurityQuote& quote, std::span<const RequestedQuoteField> fields)
{
    QuoteRecord record{quote.info.code, quote.info.name, quote.decimals(), quote.traded,
                       quote.last,      quote.prevClose, quote.open,       quote.high,
                       quote.low,       quote.volume,    quote.turnover};
    const Book book = bookOf(quote);
    for (std::size_t level = 0; level < book.asks.size(); ++level) {
        record.asks[level] = {book.asks[level].price, book.asks[level].volume};
        record.bids[level] = {book.bids[level].price, book.bids[level].volume};
    }
    QByteArray out;
    out.reserve(256);
    appendQuoteRecord(out, record, fields);
    return out;
}

QByteArray QuoteBoard::reply(const QList<QByteArrayView>& codes, const QByteArray& fields)
{
    const QByteArray fieldText = fields.isEmpty() ? defaultQuoteFields() : fields;
    if (fieldText != m_parsedFieldsText) {
        m_parsedFieldsText = fieldText;
        m_parsedFields = readQuoteFieldList(fieldText);
    }
    QByteArray out;
    out.reserve(codes.size() * 200);
    bool first = true;
    for (const QByteArrayView requested : codes) {
        const QByteArrayView code = requested.trimmed();
        if (code.isEmpty())
            continue;
        // The separator goes in before the lookup, so an unknown code between two known ones
        // leaves "a;;b"; a blank code adds nothing.
        if (!first)
            out.append(quoteRecordSeparator);
        first = false;
        SecurityQuote* quote = findRequested(code);
        if (!quote)
            continue;
        // The starting cachedVersion differs from version 0, so the first request renders. Code
        // that changes a quote through a pointer must raise its version, or the old record is
        // sent.
        if (quote->cachedVersion != quote->version || quote->cachedFields != m_parsedFieldsText) {
            quote->cachedRecord = renderRecord(*quote, m_parsedFields);
            quote->cachedFields = m_parsedFieldsText;
            quote->cachedVersion = quote->version;
        }
        out.append(quote->cachedRecord);
    }
    return out;
}

} // namespace morlix::server
