/*
 * Builds, writes and reads the comma-joined order message. orderMessageOf derives market and class
 * from the code, writeOrderMessage extends the seven shared fields for a cancel, and
 * readOrderMessage assigns the fields by place. Reading takes market and class as sent and does
 * not compare them with the code.
 */
#include "protocol/OrderMessage.h"

#include "protocol/CodeRules.h"
#include "protocol/RecordText.h"

#include <QList>

namespace morlix {

namespace {

// Both counts include the kind letter.
constexpr qsizetype orderFieldCount = 7;
constexpr qsizetype cancelFieldCount = 8;

} // namespace

std::optional<OrderKind> orderKindOfLetter(QByteArrayView letter)
{
    if (letter == "r")
        return OrderKind::Buy;
    if (letter == "c")
        return OrderKind::Sell;
    if (letter == "d")
        return OrderKind::Cancel;
    return std::nullopt;
}

OrderMessage orderMessageOf(OrderKind kind, const QByteArray& code, const QByteArray& name,
                            const QByteArray& price, const QByteArray& quantity)
{
    // "580001" gives class "Z" and market "SH"; "000001" gives "A" and "SZ".
    const bool warrant = ClassifyCode(code) == StockKind::Warrant;
    // The contract starts empty, so the caller fills it in for a cancel.
    return {kind,  code,     name, MarketOfCode(code), warrant ? QByteArray("Z") : QByteArray("A"),
            price, quantity, {}};
}

QByteArray writeOrderFields(const OrderMessage& message)
{
    QByteArray text;
    // Room for the contract is included because writeOrderMessage appends it to this same text.
    text.reserve(32 + message.name.size() + message.contract.size());
    text.append(static_cast<char>(message.kind)).append(',');
    text.append(message.code).append(',');
    text.append(message.name).append(',');
    text.append(message.market).append(',');
    text.append(message.securityClass).append(',');
    text.append(message.price).append(',');
    text.append(message.quantity);
    return text;
}

QByteArray writeOrderMessage(const OrderMessage& message)
{
    QByteArray text = writeOrderFields(message);
    // The comma goes in even when the contract is empty, since the reader expects eight fields for
    // a cancel.
    if (message.kind == OrderKind::Cancel)
        text.append(',').append(message.contract);
    return text;
}

OrderMessageFault readOrderMessage(QByteArrayView text, OrderMessage& message)
{
    QList<QByteArrayView> fields = splitRecordText(text, ',');
    for (QByteArrayView& field : fields)
        field = field.trimmed();
    // Read first, as the expected number of fields depends on it.
    const std::optional<OrderKind> kind = orderKindOfLetter(fields.first());
    if (!kind)
        return OrderMessageFault::UnknownKind;
    message.kind = *kind;
    // A comma inside a name raises the count, so such a buy is refused with eight fields instead
    // of being read with shifted places.
    if (fields.size() != (*kind == OrderKind::Cancel ? cancelFieldCount : orderFieldCount))
        return OrderMessageFault::WrongFieldCount;
    message = {*kind,
               fields[1].toByteArray(),
               fields[2].toByteArray(),
               fields[3].toByteArray(),
               fields[4].toByteArray(),
               fields[5].toByteArray(),
               fields[6].toByteArray(),
               *kind == OrderKind::Cancel ? fields[7].toByteArray() : QByteArray()};
    return OrderMessageFault::None;
}

} // namespace morlix
