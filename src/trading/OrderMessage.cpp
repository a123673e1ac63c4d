/*
 * Builds the order and cancel messages from the texts on the order page. Each text is converted to
 * GBK for the protocol's writer, and the finished message is converted back to a QString for the
 * caller.
 */
#include "trading/OrderMessage.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"

namespace morlix {

namespace {

OrderMessage messageOf(OrderKind kind, const QString& code, const QString& name, const QString& priceText,
                       const QString& quantityText)
{
    return orderMessageOf(kind, toGbk(code), toGbk(name), toGbk(priceText), toGbk(quantityText));
}

} // namespace

QString ShortestDecimal(double value)
{
    return formatShortest(value);
}

QString BuildOrderMessage(OrderKind kind, const QString& code, const QString& name, const QString& priceText,
                          const QString& quantityText)
{
    return fromGbk(writeOrderFields(messageOf(kind, code, name, priceText, quantityText)));
}

QString BuildCancelMessage(const QString& code, const QString& name, const QString& priceText,
                           const QString& quantityText, const QString& contract)
{
    OrderMessage message = messageOf(OrderKind::Cancel, code, name, priceText, quantityText);
    // Only a cancel carries a contract number. It is set before the call to writeOrderMessage,
    // whereas a plain order is written with writeOrderFields.
    message.contract = toGbk(contract);
    return fromGbk(writeOrderMessage(message));
}

} // namespace morlix
