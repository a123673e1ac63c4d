/*
 * Writes quote records for a requested field list and reads back those of the client's own list.
 * On the writing side readQuoteFieldList turns names into kinds and levels, and appendQuoteRecord
 * walks them in order. On the reading side splitQuoteReply cuts the reply into records,
 * splitQuoteRecord cuts one record into fields, and readQuoteRecord turns these into numbers. The
 * split steps hand out views into the reply or the caller's storage, so both must outlive them.
 * The order in quoteFieldList, the QuoteField numbers and the two slot functions describe one
 * layout and must change together.
 */
#include "protocol/QuoteRecord.h"

#include "protocol/PriceText.h"

#include <charconv>
#include <cmath>

namespace morlix {

namespace {

using Kind = RequestedQuoteField::Kind;

struct NamedField
{
    QByteArrayView name;
    Kind kind;
};

constexpr std::array<NamedField, 9> figureNames{{
    {"zdf", Kind::ChangePercent},
    {"zx", Kind::Last},
    {"rzd", Kind::Change},
    {"jkp", Kind::Open},
    {"zsp", Kind::PrevClose},
    {"zgj", Kind::High},
    {"zdj", Kind::Low},
    {"cjl", Kind::Volume},
    {"cje", Kind::Turnover},
}};

// Expects a name already trimmed and in lower case, as readQuoteFieldList passes it. A name found
// neither in the table nor among the book names gives the default field, whose kind is Unknown.
RequestedQuoteField fieldNamed(QByteArrayView name)
{
    for (const NamedField& figure : figureNames) {
        if (name == figure.name)
            return {figure.kind, 0};
    }
    // Book names are matched by pattern: side, then price or volume, then a digit from 1 to 5.
    // "sj5" gives AskPrice with level 4, since levels count from 0.
    if (name.size() == 3 && (name[0] == 'b' || name[0] == 's') && (name[1] == 'j' || name[1] == 'l') &&
        name[2] >= '1' && name[2] <= '5') {
        const bool bid = name[0] == 'b';
        const bool price = name[1] == 'j';
        const Kind kind =
            bid ? (price ? Kind::BidPrice : Kind::BidVolume) : (price ? Kind::AskPrice : Kind::AskVolume);
        return {kind, static_cast<quint8>(name[2] - '1')};
    }
    return {};
}

// Drops bytes of code 32 or less at both ends. The comparison is unsigned because GBK bytes above
// 0x7F would be negative in a signed char and be cut off as blanks.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.sliced(begin, end - begin);
}

std::optional<qint64> readCount(QByteArrayView text)
{
    qint64 value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first byte it cannot use, so "12a" is caught only by
    // comparing ptr with the end. It also accepts a minus sign, hence the check for negative
    // values; a number too large for a qint64 sets the error.
    if (text.isEmpty() || error != std::errc() || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

std::optional<double> readAmount(QByteArrayView text)
{
    double value = 0.0;
    const char* const end = text.data() + text.size();
    // The fixed format takes no exponent, so "1e5" stops at the "e" and is refused below. "inf"
    // and "nan" do parse, which is why the result must also be finite.
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.isEmpty() || error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Book slot of a level's price (its volume follows): asks from level 5 down, then bids from level 1.
constexpr std::size_t askSlot(int level)
{
    // Level 0, the best ask, gives slot 8 and level 4 gives slot 0, because asks are listed from
    // the worst level to the best.
    return static_cast<std::size_t>(2 * (quoteBookLevelCount - 1 - level));
}
constexpr std::size_t bidSlot(int level)
{
    // Bids follow the ten ask slots: level 0 gives slot 10, and level 4 gives slot 18 with its
    // volume in the last slot, 19.
    return static_cast<std::size_t>(2 * (quoteBookLevelCount + level));
}

// Fails when either number is unreadable. An absent level therefore has to be written as zeros,
// not as empty fields.
std::optional<QuoteLevel> readLevel(std::span<const QByteArrayView, quoteBookSlotCount> slots,
                                    std::size_t slot)
{
    const std::optional<qint64> price = readPriceText(slots[slot]);
    const std::optional<qint64> volume = readCount(slots[slot + 1]);
    if (!price || !volume)
        return std::nullopt;
    return QuoteLevel{*price, *volume};
}

} // namespace

QByteArrayView quoteFieldList()
{
    return "(zdf),zx,(rzd),bj1,sj1,cjl,cje,jkp,zsp,sj5,sl5,sj4,sl4,sj3,sl3,sj2,sl2,sj1,sl1,"
           "bj1,bl1,bj2,bl2,bj3,bl3,bj4,bl4,bj5,bl5";
}

QList<RequestedQuoteField> readQuoteFieldList(QByteArrayView text)
{
    QList<RequestedQuoteField> fields;
    // The result has one entry per comma-separated piece, empty pieces included, so positions in
    // the reply match those in the request. Case is folded here because fieldNamed compares bytes
    // exactly.
    for (QByteArray name : text.toByteArray().split(',')) {
        name.replace('(', QByteArray()).replace(')', QByteArray());
        fields.append(fieldNamed(name.trimmed().toLower()));
    }
    return fields;
}

void appendQuoteRecord(QByteArray& out, const QuoteRecord& quote, std::span<const RequestedQuoteField> fields)
{
    const int decimals = quote.decimals;
    out.append(quote.code);
    out.append(',');
    out.append(quote.name);
    // The comma goes out before the kind is looked at, so an Unknown field still takes its place
    // as an empty one and the fields after it do not shift.
    for (const RequestedQuoteField& field : fields) {
        out.append(',');
        switch (field.kind) {
        case Kind::Unknown:
            break;
        case Kind::ChangePercent: {
            // Without a trade or a positive previous close the percent is 0, which also avoids a
            // division by zero. A last price of 11'000 against 10'000 gives 1'000 * 100 / 10'000,
            // written as "10.00".
            const double change = quote.traded && quote.prevClose > 0
                                      ? static_cast<double>(quote.last - quote.prevClose) * 100.0 /
                                            static_cast<double>(quote.prevClose)
                                      : 0.0;
            out.append(amountText(change));
            break;
        }
        case Kind::Last:
            // The marker has three decimals whatever the security's own count. readQuoteRecord
            // recognises it by its exact text, so a two-decimal "0.00" would not do.
            if (quote.traded)
                out.append(priceText(quote.last, decimals));
            else
                out.append(notTradedLastPrice);
            break;
        case Kind::Change:
            out.append(priceText(quote.traded ? quote.last - quote.prevClose : 0, decimals));
            break;
        case Kind::Open:
            out.append(priceText(quote.open, decimals));
            break;
        case Kind::PrevClose:
            out.append(priceText(quote.prevClose, decimals));
            break;
        case Kind::High:
            out.append(priceText(quote.high, decimals));
            break;
        case Kind::Low:
            out.append(priceText(quote.low, decimals));
            break;
        case Kind::Volume:
            out.append(QByteArray::number(quote.volume));
            break;
        case Kind::Turnover:
            out.append(amountText(quote.turnover));
            break;
        case Kind::BidPrice:
            // The level indexes the array directly and must be 0 to 4, as fieldNamed sets it.
            out.append(priceText(quote.bids[field.level].price, decimals));
            break;
        case Kind::BidVolume:
            out.append(QByteArray::number(quote.bids[field.level].volume));
            break;
        case Kind::AskPrice:
            out.append(priceText(quote.asks[field.level].price, decimals));
            break;
        case Kind::AskVolume:
            out.append(QByteArray::number(quote.asks[field.level].volume));
            break;
        }
    }
}

QList<QByteArrayView> splitQuoteReply(QByteArrayView reply)
{
    QByteArrayView text = reply;
    // One final separator is removed before the loop, while empty records between others are kept:
    // "a;;b;" gives "a", an empty record and "b". An empty reply gives no records.
    if (text.endsWith(quoteRecordSeparator))
        text.chop(1);
    QList<QByteArrayView> records;
    qsizetype start = 0;
    for (;;) {
        const qsizetype separator = text.indexOf(quoteRecordSeparator, start);
        if (separator < 0) {
            // A piece left empty after a final ";" is not a record.
            if (start < text.size())
                records.append(text.sliced(start));
            return records;
        }
        records.append(text.sliced(start, separator - start));
        start = separator + 1;
    }
}

QuoteRecordFields splitQuoteRecord(QByteArrayView record, QByteArray& storage)
{
    QuoteRecordFields split;
    const QByteArrayView content = trimmed(record);
    if (content.isEmpty())
        return split;
    split.text = content;
    // Only a record with inner blanks is copied; otherwise the fields point straight into the
    // reply. A blank byte cannot be half of a GBK character, as second bytes start at 0x40, so
    // removing bytes one by one leaves names whole.
    if (content.contains(' ')) {
        storage.clear();
        storage.reserve(content.size());
        for (const char c : content) {
            if (c != ' ')
                storage.append(c);
        }
        // The view is taken after the last append. Changing or reusing the storage later, for the
        // next record say, invalidates the fields of this one.
        split.text = storage;
    }
    // The fields must be cut from split.text and not from the record, because bookText subtracts
    // the two data pointers to find its offset.
    split.count = splitAtCommas(split.text, split.fields);
    return split;
}

std::optional<QuoteRecord> readQuoteRecord(const QuoteRecordFields& record)
{
    // An exact count comes first, since all the indexes below rely on the client's own field list.
    if (record.count != quoteRecordFieldCount)
        return std::nullopt;
    QuoteRecord quote;
    quote.code = record[QuoteField::Code].toByteArray();
    quote.name = record[QuoteField::Name].toByteArray();
    const QByteArrayView prevCloseText = record[QuoteField::PrevClose];
    const qsizetype dot = prevCloseText.indexOf('.');
    // The previous close tells the decimals: "1.234" has three places, "12.30" two. The last price
    // cannot serve, as its text before the first trade has three places for every kind.
    quote.decimals = dot >= 0 && prevCloseText.size() - dot - 1 == 3 ? 3 : 2;
    quote.traded = record[QuoteField::Last] != notTradedLastPrice;
    // Before the first trade the price is set to 0 without parsing, so the check below does not
    // take it for a failure.
    const std::optional<qint64> last = quote.traded ? readPriceText(record[QuoteField::Last]) : 0;
    const std::optional<qint64> prevClose = readPriceText(prevCloseText);
    const std::optional<qint64> open = readPriceText(record[QuoteField::Open]);
    const std::optional<qint64> volume = readCount(record[QuoteField::Volume]);
    const std::optional<double> turnover = readAmount(record[QuoteField::Turnover]);
    // The change, its percent and the single bid and ask fields are not parsed, so bad text there
    // does not refuse the record. The best bid and ask come from the book instead.
    if (!last || !prevClose || !open || !volume || !turnover)
        return std::nullopt;
    quote.last = *last;
    quote.prevClose = *prevClose;
    quote.open = *open;
    quote.volume = *volume;
    quote.turnover = *turnover;
    // One unreadable level refuses the whole record, so a caller never gets a partly filled book.
    for (int level = 0; level < quoteBookLevelCount; ++level) {
        const std::optional<QuoteLevel> ask = readLevel(record.bookSlots(), askSlot(level));
        const std::optional<QuoteLevel> bid = readLevel(record.bookSlots(), bidSlot(level));
        if (!ask || !bid)
            return std::nullopt;
        quote.asks[static_cast<std::size_t>(level)] = *ask;
        quote.bids[static_cast<std::size_t>(level)] = *bid;
    }
    return quote;
}

} // namespace morlix
