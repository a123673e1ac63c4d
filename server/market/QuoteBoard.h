#pragma once

#include "Market.h"
#include "SecurityRules.h"

#include "protocol/QuoteRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <array>
#include <random>
#include <span>

namespace morlix::server {

// The day's quote of one security, kept in memory and written back to the database by the market.
struct SecurityQuote
{
    SecurityInfo info;
    PriceLimits limits;
    Mils prevClose = 0;
    Mils open = 0;
    Mils last = 0;
    Mils high = 0;
    Mils low = 0;
    qint64 volume = 0; // shares
    double turnover = 0.0;
    bool traded = false; // traded today: before the first trade the last price reads "0.000"
    bool suspended = false;
    quint64 version = 0; // changes whenever the quote changes

    int decimals() const { return priceDecimalsOf(info.kind); }
    Mils tick() const { return tickOf(info.kind); }
    bool tradable() const { return info.kind != 'I' && !suspended; }
    // The price holdings are valued at: the last price, or the previous close before the first trade.
    Mils reference() const { return traded ? last : prevClose; }

    // Cached reply record for one field list.
    QByteArray cachedFields;
    QByteArray cachedRecord;
    quint64 cachedVersion = ~quint64(0);
};

struct BookLevel
{
    Mils price = 0;
    qint64 volume = 0;
};

// Five asks (best first) and five bids (best first); an absent level has price and volume 0.
struct Book
{
    std::array<BookLevel, 5> asks;
    std::array<BookLevel, 5> bids;
};

// Every security's quote and book, with the random walk that moves them.
class QuoteBoard
{
public:
    void clear();
    void add(SecurityQuote quote);
    bool isEmpty() const { return m_quotes.isEmpty(); }
    const QList<SecurityQuote>& quotes() const { return m_quotes; }

    // By six-digit code.
    const SecurityQuote* find(QByteArrayView code) const;
    SecurityQuote* find(QByteArrayView code);

    // The five-level book around the reference price, clipped to the limits. A tradable security
    // always has volume on at least one side; a suspended one or an index has none.
    static Book bookOf(const SecurityQuote& quote);

    // One random move of every security.
    void walk(std::mt19937_64& random);
    // A deal of the market's own accounts at this price.
    void recordTrade(SecurityQuote& quote, Mils price, qint64 quantity);
    // Starts the next trading day: the last price becomes the previous close.
    void rollDay();

    // The quote service's reply: one record per requested code (six digits, or seven with the market
    // digit first), in request order, an empty record for an unknown code; records joined by ";".
    QByteArray reply(const QList<QByteArrayView>& codes, const QByteArray& fields);

    // By a requested code: six digits, or seven with the market digit first.
    SecurityQuote* findRequested(QByteArrayView requested);

private:
    static QByteArray renderRecord(const SecurityQuote& quote, std::span<const RequestedQuoteField> fields);
    void move(SecurityQuote& quote, std::mt19937_64& random);

    QList<SecurityQuote> m_quotes;
    // Six-digit codes and seven-character quote codes, packed into a number (codeKey) so that a
    // lookup makes no string.
    QHash<quint64, qsizetype> m_index;

    QByteArray m_parsedFieldsText;
    QList<RequestedQuoteField> m_parsedFields;
};

// The field list of a request that names none: the client's.
inline QByteArray defaultQuoteFields()
{
    const QByteArrayView list = quoteFieldList();
    return QByteArray::fromRawData(list.data(), list.size());
}

} // namespace morlix::server
