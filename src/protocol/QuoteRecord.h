#pragma once

#include "protocol/CommaFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>
#include <span>

namespace morlix {

// A quote reply ("BinStock.dll"): one record per requested code, records joined by ";" (a final one
// may follow), fields by ",". A record holds the code and the name, then one field per name of the
// request's field list.

inline constexpr char quoteRecordSeparator = ';';
// The last price of a security that has not traded today.
inline constexpr QByteArrayView notTradedLastPrice = "0.000";

// The field list the client asks for, and so the record layout it reads.
QByteArrayView quoteFieldList();

// The fields of a record of that list.
enum class QuoteField : int {
    Code = 0,
    Name = 1,
    ChangePercent = 2, // (zdf)
    Last = 3,          // zx
    Change = 4,        // (rzd): against the previous close
    Bid = 5,           // bj1
    Ask = 6,           // sj1
    Volume = 7,        // cjl: shares
    Turnover = 8,      // cje: yuan
    Open = 9,          // jkp
    PrevClose = 10,    // zsp
    // Then 20 book slots: ask price and volume of levels 5 down to 1, then bid price and volume of
    // levels 1 to 5.
    FirstBookSlot = 11,
};
inline constexpr qsizetype quoteFigureFieldCount = 11;
inline constexpr qsizetype quoteBookSlotCount = 20;
inline constexpr qsizetype quoteRecordFieldCount = quoteFigureFieldCount + quoteBookSlotCount;
inline constexpr int quoteBookLevelCount = 5;

// One name of a request's field list, as the quote service knows it; the book's names carry a level.
struct RequestedQuoteField
{
    enum class Kind : quint8 {
        Unknown,
        ChangePercent, // zdf
        Last,          // zx
        Change,        // rzd
        Open,          // jkp
        PrevClose,     // zsp
        High,          // zgj
        Low,           // zdj
        Volume,        // cjl
        Turnover,      // cje
        BidPrice,      // bj1 to bj5
        BidVolume,     // bl1 to bl5
        AskPrice,      // sj1 to sj5
        AskVolume,     // sl1 to sl5
    };
    Kind kind = Kind::Unknown;
    quint8 level = 0; // 0 to 4 for a book name

    friend bool operator==(const RequestedQuoteField&, const RequestedQuoteField&) = default;
};

// The names of a field list: parentheses and blanks around a name do not count, nor does case. A
// name the service does not know keeps its place and gets an empty field.
QList<RequestedQuoteField> readQuoteFieldList(QByteArrayView text);

struct QuoteLevel
{
    qint64 price = 0;  // thousandths of a yuan
    qint64 volume = 0; // shares

    friend bool operator==(const QuoteLevel&, const QuoteLevel&) = default;
};

// What a record tells of one security. Prices are thousandths of a yuan; an absent book level has
// price and volume 0.
struct QuoteRecord
{
    QByteArray code;     // six digits
    QByteArray name;     // GBK
    int decimals = 2;    // of its prices: 3 for warrants
    bool traded = false; // before the first trade the last price reads "0.000"
    qint64 last = 0;
    qint64 prevClose = 0;
    qint64 open = 0;
    qint64 high = 0;
    qint64 low = 0;
    qint64 volume = 0;                                  // shares
    double turnover = 0.0;                              // yuan
    std::array<QuoteLevel, quoteBookLevelCount> asks{}; // best first
    std::array<QuoteLevel, quoteBookLevelCount> bids{}; // best first

    friend bool operator==(const QuoteRecord&, const QuoteRecord&) = default;
};

// Appends the record of `quote` with one field per name of `fields`. The change and its percent are
// the last price's against the previous close, 0 before the first trade.
void appendQuoteRecord(QByteArray& out, const QuoteRecord& quote,
                       std::span<const RequestedQuoteField> fields);

// The records of a reply, empty ones included: one final ";" does not start a record.
QList<QByteArrayView> splitQuoteReply(QByteArrayView reply);

// One record split into its fields, each pointing into `text`.
struct QuoteRecordFields
{
    QByteArrayView text; // the record, trimmed and without blanks
    std::array<QByteArrayView, quoteRecordFieldCount> fields{};
    qsizetype count = 0; // fields in the record, beyond the array's too; 0 for an empty record

    QByteArrayView operator[](QuoteField field) const { return fields[static_cast<std::size_t>(field)]; }
    bool hasFigures() const { return count >= quoteFigureFieldCount; }
    bool hasBook() const { return count >= quoteRecordFieldCount; }
    // The book's slots (empty views without a book), and the record's text from the first slot on.
    std::span<const QByteArrayView, quoteBookSlotCount> bookSlots() const
    {
        return std::span(fields).subspan<quoteFigureFieldCount, quoteBookSlotCount>();
    }
    QByteArrayView bookText() const
    {
        if (!hasBook())
            return {};
        return text.sliced((*this)[QuoteField::FirstBookSlot].data() - text.data());
    }
};

// Trims a record, removes every blank inside it and splits it at ",". `storage` keeps the text when
// blanks had to be removed, so the fields live as long as it and the reply do.
QuoteRecordFields splitQuoteRecord(QByteArrayView record, QByteArray& storage);

// The values of a record of the client's field list: none unless it has exactly that list's fields,
// each a number where the list has one. High and low are not in the list and read 0.
[[nodiscard]] std::optional<QuoteRecord> readQuoteRecord(const QuoteRecordFields& record);

} // namespace morlix
