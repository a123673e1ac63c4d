#pragma once

#include "protocol/LimitPrices.h"
#include "trading/OrderFigures.h"

#include <QString>

#include <optional>

namespace morlix {

struct QuoteRowFacts;

// Where the ticket's price came from.
enum class PriceSource {
    None,
    // The stock's own quote: the ask for a buy, the bid for a sell.
    Quote,
    // A price clicked in a quote grid or a book.
    QuickFill,
    // Typed by the user, or offered by an alert; a quote arriving later leaves it.
    Typed,
};

// What one order page holds: the stock, its limits, the price and where it came from, the quantity
// and what may be bought or sold. The page's widgets only show it and feed it what the user types.
// Every new stock starts a new generation: a quote asked for an earlier one is dropped, and until the
// stock's own quote has arrived its limits are unknown and the order cannot go.
class OrderTicketModel
{
public:
    explicit OrderTicketModel(bool sell) : m_sell(sell) {}

    bool isSell() const { return m_sell; }
    quint64 generation() const { return m_generation; }

    // A code typed or picked: everything that belonged to the stock before goes. `name` is empty for
    // a code that no directory knows.
    void setStock(const QString& code, const QString& name);
    // The stock's quote row; dropped (false) unless it is of the ticket's code and `generation`.
    // `noLimits` are the texts shown for a stock without limits.
    bool applyQuote(quint64 generation, const QuoteRowFacts& quote, const LimitTexts& noLimits);
    // A price clicked in a quote row: the row is the stock's quote, the clicked price the order's.
    void fillFromQuote(const QuoteRowFacts& quote, double price, const LimitTexts& noLimits);

    void typePrice(double price);
    void setQuantityText(const QString& text) { m_quantityText = text; }
    // Buy: the available funds. Sell: the sellable shares of the ticket's stock, none when not held.
    void setFunds(double funds) { m_funds = funds; }
    void setSellable(std::optional<qint64> shares) { m_sellable = shares; }

    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    bool quoteArrived() const { return m_quoteArrived; }
    // None while the quote has not arrived, and for a stock without limits.
    const std::optional<LimitPrices>& limits() const { return m_limits; }
    // Empty until the quote arrives.
    const LimitTexts& limitTexts() const { return m_limitTexts; }
    double price() const { return m_price; }
    PriceSource priceSource() const { return m_priceSource; }
    int priceDecimals() const;
    // As typed.
    const QString& quantityText() const { return m_quantityText; }
    // The quantity as plain decimal digits without leading zeros ("0100" → "100"); empty when the
    // text is anything else ("+100", "1e3", "10 0").
    QString normalizedQuantity() const;
    qint64 quantity() const;
    double funds() const { return m_funds; }
    // The whole lots the funds pay for at the price, the buy fee included.
    qint64 buyable() const;
    std::optional<qint64> sellable() const { return m_sellable; }
    // Nothing of the user's on it: no code and no quantity.
    bool isBlank() const { return m_code.isEmpty() && m_quantityText.trimmed().isEmpty(); }

private:
    void takeQuote(const QuoteRowFacts& quote, const LimitTexts& noLimits);

    const bool m_sell;
    quint64 m_generation = 0;
    QString m_code;
    QString m_name;
    bool m_quoteArrived = false;
    std::optional<LimitPrices> m_limits;
    LimitTexts m_limitTexts;
    double m_price = 0.0;
    PriceSource m_priceSource = PriceSource::None;
    QString m_quantityText;
    double m_funds = 0.0;
    std::optional<qint64> m_sellable;
};

} // namespace morlix
