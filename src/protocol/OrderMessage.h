#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace morlix {

// The kinds of an order, by their letters on the wire.
enum class OrderKind : char { Buy = 'r', Sell = 'c', Cancel = 'd' };
std::optional<OrderKind> orderKindOfLetter(QByteArrayView letter);

// The order message of wt.dll (its "msg" field): kind, code, name, market ("SH"/"SZ"), class ("Z"
// for a warrant, else "A"), price, quantity, joined by "," with nothing added; a cancel adds the
// contract number of the order it cancels as an eighth field. Price, quantity and contract stay the
// texts the user typed or the order list showed: the server checks them, the client only sends them.
struct OrderMessage
{
    OrderKind kind = OrderKind::Buy;
    QByteArray code;
    QByteArray name;
    QByteArray market;
    QByteArray securityClass;
    QByteArray price;
    QByteArray quantity;
    QByteArray contract; // a cancel's; a cancel always has the field, even empty

    friend bool operator==(const OrderMessage&, const OrderMessage&) = default;
};

// A message whose market and class follow from the code.
OrderMessage orderMessageOf(OrderKind kind, const QByteArray& code, const QByteArray& name,
                            const QByteArray& price, const QByteArray& quantity);

QByteArray writeOrderMessage(const OrderMessage& message);
// The seven fields alone, whatever the kind: the part of a cancel before its contract number.
QByteArray writeOrderFields(const OrderMessage& message);

enum class OrderMessageFault {
    None,
    UnknownKind,    // the first field is not "r", "c" or "d"
    WrongFieldCount // not seven fields, or eight for a cancel
};
// Reads a message; fields are taken without the blanks around them. The kind of `message` is set
// once it is read, the other fields only when the fault is None.
[[nodiscard]] OrderMessageFault readOrderMessage(QByteArrayView text, OrderMessage& message);

} // namespace morlix
