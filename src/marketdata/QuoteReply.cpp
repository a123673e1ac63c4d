#include "marketdata/QuoteReply.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace morlix {

namespace {

constexpr qsizetype codeLength = 6;
constexpr qsizetype quoteFields = quoteColumnCount;
constexpr qsizetype bookFields = quoteFields + THQBuySale::slotCount;
constexpr qsizetype bookFirstField = quoteFields;
const QString noFigure = QStringLiteral("----");

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QString textOf(QByteArrayView bytes, GbkDecoder& gbk)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : gbk.decode(bytes);
}

// A field as a number (0 when it is not one), read without building a QString.
double numberOf(QByteArrayView bytes)
{
    return readDouble(QLatin1StringView(bytes));
}

// The first `c` in [from, end), or none.
const char* find(char c, const char* from, const char* end)
{
    if (from == end)
        return nullptr;
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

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

// Shares to whole lots, rounded half up. A plain count of up to 15 digits is exact as a double and
// at the 15 significant digits that formatQuantity works to, so integer arithmetic gives the same
// text without the decimal conversion.
QString lotsText(QByteArrayView shares)
{
    constexpr qsizetype exactDigits = 15;
    const bool plainCount =
        !shares.isEmpty() && shares.size() <= exactDigits &&
        std::all_of(shares.begin(), shares.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plainCount)
        return formatQuantity(numberOf(shares) / 100);
    qint64 count = 0;
    std::from_chars(shares.data(), shares.data() + shares.size(), count);
    const qint64 lots = (count + 50) / 100;
    char digits[24];
    const auto digitsEnd = std::to_chars(std::begin(digits), std::end(digits), lots).ptr;
    const auto digitCount = static_cast<int>(digitsEnd - digits);
    char text[32];
    int length = 0;
    for (int i = 0; i < digitCount; ++i) {
        if (i > 0 && (digitCount - i) % 3 == 0)
            text[length++] = ',';
        text[length++] = digits[i];
    }
    return QString::fromLatin1(text, length);
}

// Splits at commas; fields beyond the array are counted only. Returns the number of fields.
qsizetype splitFields(QByteArrayView text, std::array<QByteArrayView, bookFields>& fields)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    qsizetype count = 0;
    for (;;) {
        const char* const comma = find(',', at, end);
        const char* const fieldEnd = comma ? comma : end;
        if (count < bookFields)
            fields[static_cast<std::size_t>(count)] = QByteArrayView(at, fieldEnd - at);
        ++count;
        if (!comma)
            return count;
        at = comma + 1;
    }
}

QuoteRow processRecord(QByteArrayView record, GbkDecoder& gbk)
{
    QuoteRow row;
    const QByteArrayView content = trimmed(record);
    if (content.isEmpty())
        return row;
    QByteArray compact;
    if (content.contains(' ')) {
        compact.reserve(content.size());
        for (char c : content) {
            if (c != ' ')
                compact.append(c);
        }
    }
    const QByteArrayView text = compact.isNull() ? content : QByteArrayView(compact);
    std::array<QByteArrayView, bookFields> fields;
    const qsizetype count = splitFields(text, fields);

    row.quote = std::make_shared<THQGridAttach>();
    const qsizetype cellCount = std::min(count, quoteFields);
    row.cells.reserve(cellCount);
    if (count < quoteFields) {
        for (qsizetype i = 0; i < cellCount; ++i)
            row.cells.append(textOf(fields[static_cast<std::size_t>(i)], gbk));
        return row;
    }

    const auto field = [&fields](QuoteColumn column) {
        return fields[static_cast<std::size_t>(col(column))];
    };
    const QString prevText = QString::fromLatin1(field(QuoteColumn::PrevClose));
    row.quote->SetPrevClose(prevText);
    const double prev = row.quote->PrevClose();
    const bool noTradeYet = field(QuoteColumn::Last) == "0.000";
    const double last = noTradeYet ? prev : numberOf(field(QuoteColumn::Last));
    const double change = last - prev;
    row.quote->SetChange(change);

    row.cells.append(textOf(field(QuoteColumn::Code), gbk));
    row.cells.append(textOf(field(QuoteColumn::Name), gbk));
    row.cells.append(prev != 0 ? formatFixed(change * 100 / prev, 2) : noFigure);
    row.cells.append(noTradeYet ? prevText : QString::fromLatin1(field(QuoteColumn::Last)));
    row.cells.append(prev != 0 ? formatFixed(change, 3) : noFigure);
    row.cells.append(QString::fromLatin1(field(QuoteColumn::Bid)));
    row.cells.append(QString::fromLatin1(field(QuoteColumn::Ask)));
    row.cells.append(lotsText(field(QuoteColumn::VolumeLots)));
    row.cells.append(formatAmount(numberOf(field(QuoteColumn::Turnover)) / 10000 + 0.005));
    row.cells.append(QString::fromLatin1(field(QuoteColumn::Open)));
    row.cells.append(prevText);

    if (count >= bookFields) {
        const QByteArrayView bookText = text.sliced(fields[bookFirstField].data() - text.data());
        row.book = std::make_shared<THQBuySale>(textOf(bookText, gbk));
    }
    return row;
}

// The number of `c` in `text`.
qsizetype countOf(char c, QByteArrayView text)
{
    qsizetype count = 0;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); (at = find(c, at, end)); ++at)
        ++count;
    return count;
}

} // namespace

Result<QList<QuoteRow>> ProcessQuoteReply(QByteArrayView reply, QByteArrayView codeText)
{
    using Rows = Result<QList<QuoteRow>>;
    if (reply.isEmpty())
        return Rows::failure(QStringLiteral("the quote server sent an empty reply"));
    // The first requested code follows its market digit.
    const QByteArrayView firstCode =
        codeText.size() > codeLength ? codeText.sliced(1, codeLength) : QByteArrayView();
    if (firstCode.isEmpty() || !reply.startsWith(firstCode))
        return Rows::failure(QStringLiteral("the quote reply does not begin with the first requested stock"));

    QByteArrayView text = reply;
    if (text.endsWith(';'))
        text.chop(1);
    GbkDecoder gbk;
    QList<QuoteRow> rows;
    rows.reserve(countOf(';', text) + 1);
    qsizetype start = 0;
    for (;;) {
        const qsizetype semicolon = text.indexOf(';', start);
        if (semicolon < 0) {
            // A piece left empty after a final ";" is not a record.
            if (start < text.size())
                rows.append(processRecord(text.sliced(start), gbk));
            break;
        }
        rows.append(processRecord(text.sliced(start, semicolon - start), gbk));
        start = semicolon + 1;
    }
    return rows;
}

void applyQuoteRows(StringGrid& quoteGrid, const QList<QuoteRow>& rows, int selectedRow, StringGrid* bookGrid)
{
    {
        GridUpdateBatch batch(quoteGrid);
        ReleaseBookRecords(quoteGrid);
        ReleaseQuoteRecords(quoteGrid);
        quoteGrid.setRowCount(static_cast<int>(rows.size()) + 1);
        if (quoteGrid.rowCount() > 1 && quoteGrid.currentRow() < 1)
            quoteGrid.setCurrentRow(1);
        for (int i = 0; i < rows.size(); ++i) {
            const QuoteRow& row = rows[i];
            const int gridRow = i + 1;
            if (!row.quote) {
                quoteGrid.clearRow(gridRow);
                continue;
            }
            quoteGrid.setRowTexts(gridRow, row.cells);
            quoteGrid.setAttachment(col(QuoteColumn::Name), gridRow, row.quote);
            quoteGrid.setAttachment(col(QuoteColumn::Code), gridRow, row.book);
        }
    }
    if (!bookGrid || selectedRow < 1 || selectedRow > rows.size())
        return;
    const QuoteRow& selected = rows[selectedRow - 1];
    if (selected.book)
        FillBook(*selected.book, *bookGrid, selected.quote->PrevClose());
}

} // namespace morlix
