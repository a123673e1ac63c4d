/*
 * Keeps one order page's stock, limits and price consistent while codes, quotes and typed prices
 * arrive in varying order. setStock clears what depended on the old stock and raises the
 * generation; applyQuote and fillFromQuote both go through takeQuote, and m_priceSource decides
 * whether a quote may still set the price.
 */
#include "trading/OrderTicketModel.h"

#include "common/Formats.h"
#include "marketdata/QuoteRowFacts.h"
#include "protocol/CodeRules.h"
#include "trading/OrderChecks.h"

#include <cmath>

namespace morlix {

void OrderTicketModel::setStock(const QString& code, const QString& name)
{
    ++m_generation;
    m_code = code;
    m_name = name;
    m_quoteArrived = false;
    m_limits.reset();
    m_limitTexts = {};
    m_price = 0.0;
    m_priceSource = PriceSource::None;
    m_sellable.reset();
}

bool OrderTicketModel::applyQuote(quint64 generation, const QuoteRowFacts& quote, const LimitTexts& noLimits)
{
    // A quote asked at generation 4 is dropped once setStock has made it 5, even when the same
    // code was chosen again.
    if (generation != m_generation || m_code.isEmpty() || quote.code != m_code)
        return false;
    takeQuote(quote, noLimits);
    if (m_priceSource != PriceSource::Typed) {
        m_price = m_sell ? quote.bid : quote.ask;
        m_priceSource = PriceSource::Quote;
    }
    return true;
}

void OrderTicketModel::fillFromQuote(const QuoteRowFacts& quote, double price, const LimitTexts& noLimits)
{
    // setStock comes first, since it clears the limits, the price and the arrival flag that the
    // next steps fill.
    setStock(quote.code, quote.name);
    takeQuote(quote, noLimits);
    m_price = price;
    m_priceSource = PriceSource::QuickFill;
}

void OrderTicketModel::takeQuote(const QuoteRowFacts& quote, const LimitTexts& noLimits)
{
    if (m_name.isEmpty())
        m_name = quote.name;
    m_quoteArrived = true;
    m_limits =
        stockLimitPrices(ClassifyCode(QStringView(m_code)), quote.name, readDouble(quote.prevCloseText));
    m_limitTexts = StockLimitTexts(m_code, quote.name, quote.prevCloseText, noLimits);
}

void OrderTicketModel::typePrice(double price)
{
    m_price = price;
    m_priceSource = PriceSource::Typed;
}

int OrderTicketModel::priceDecimals() const
{
    return PriceDecimals(m_code);
}

QString OrderTicketModel::normalizedQuantity() const
{
    return NormalizeQuantityText(m_quantityText);
}

qint64 OrderTicketModel::quantity() const
{
    return ReadQuantity(m_quantityText);
}

qint64 OrderTicketModel::buyable() const
{
    return BuyableShares(m_funds, m_price, m_code);
}

} // namespace morlix
