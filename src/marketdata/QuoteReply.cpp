#include "marketdata/QuoteReply.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "marketdata/QuoteTextCache.h"
#include "protocol/CommaFields.h"
#include "protocol/QuoteRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace morlix {

namespace {

constexpr qsizetype codeLength = 6;
// A record's figures fill the grid's columns and its book slots the book record.
static_assert(quoteColumnCount == quoteFigureFieldCount && THQBuySale::slotCount == quoteBookSlotCount);
const QString noFigure = QStringLiteral("----");

QString textOf(QByteArrayView bytes, GbkDecoder& gbk)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : gbk.decode(bytes);
}

// A field as a number (0 when it is not one), read without building a QString.
double numberOf(QByteArrayView bytes)
{
    return readDouble(QLatin1StringView(bytes));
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

// A row's quote and book records in one allocation, which the row's two pointers share.
struct QuoteWithBook
{
    explicit QuoteWithBook(QByteArrayView utf8BookText) : book(utf8BookText) {}
    QuoteWithBook(QByteArrayView bookText, std::span<const QByteArrayView, THQBuySale::slotCount> slots)
        : book(bookText, slots)
    {
    }

    THQGridAttach quote;
    THQBuySale book;
};

// The book is the record's text from its first book slot on.
void makeRecords(QuoteRow& row, const QuoteRecordFields& record, GbkDecoder& gbk)
{
    const QByteArrayView bookText = record.bookText();
    // ASCII, as books are, is UTF-8 already.
    auto records = isAscii(bookText) ? std::make_shared<QuoteWithBook>(bookText, record.bookSlots())
                                     : std::make_shared<QuoteWithBook>(gbk.decode(bookText).toUtf8());
    THQGridAttach* const quote = &records->quote;
    THQBuySale* const book = &records->book;
    row.quote = std::shared_ptr<THQGridAttach>(records, quote);
    row.book = std::shared_ptr<THQBuySale>(std::move(records), book);
}

QByteArrayView fieldOf(const QuoteRecordFields& record, QuoteColumn column)
{
    return record.fields[static_cast<std::size_t>(col(column))];
}

// False for a text not made yet.
bool sameText(const QString& text, QByteArrayView latin1)
{
    return !text.isNull() && text == QLatin1StringView(latin1);
}

// The texts of a full record that stay the same all day: from the cache, brought up to date, or
// made into `made` when there is no cache.
const QuoteTextCache::Entry& dayTexts(const QuoteRecordFields& fields, GbkDecoder& gbk, QuoteTextCache* texts,
                                      QuoteTextCache::Entry& made)
{
    const QByteArrayView code = fieldOf(fields, QuoteColumn::Code);
    const QByteArrayView name = fieldOf(fields, QuoteColumn::Name);
    const QByteArrayView prevClose = fieldOf(fields, QuoteColumn::PrevClose);
    const QByteArrayView open = fieldOf(fields, QuoteColumn::Open);
    QuoteTextCache::Entry& entry = texts ? texts->entryFor(code) : made;
    if (entry.code.isNull())
        entry.code = textOf(code, gbk);
    if (entry.name.isNull() || entry.nameBytes != name) {
        if (texts)
            entry.nameBytes = name.toByteArray();
        entry.name = textOf(name, gbk);
    }
    if (!sameText(entry.prevClose, prevClose)) {
        entry.prevClose = QString::fromLatin1(prevClose);
        entry.prevCloseValue = numberOf(prevClose);
    }
    if (!sameText(entry.open, open))
        entry.open = QString::fromLatin1(open);
    return entry;
}

QuoteRow processRecord(QByteArrayView text, GbkDecoder& gbk, QuoteTextCache* texts)
{
    QuoteRow row;
    QByteArray storage;
    const QuoteRecordFields fields = splitQuoteRecord(text, storage);
    if (fields.count == 0)
        return row;
    const qsizetype cellCount = std::min(fields.count, quoteFigureFieldCount);
    row.cells.resize(cellCount);
    QString* const cells = row.cells.data();
    if (!fields.hasFigures()) {
        row.quote = std::make_shared<THQGridAttach>();
        for (qsizetype i = 0; i < cellCount; ++i)
            cells[i] = textOf(fields.fields[static_cast<std::size_t>(i)], gbk);
        return row;
    }
    if (fields.hasBook())
        makeRecords(row, fields, gbk);
    else
        row.quote = std::make_shared<THQGridAttach>();

    const auto field = [&fields](QuoteColumn column) { return fieldOf(fields, column); };
    const auto cell = [cells](QuoteColumn column) -> QString& { return cells[col(column)]; };
    QuoteTextCache::Entry made;
    const QuoteTextCache::Entry& day = dayTexts(fields, gbk, texts, made);
    row.quote->SetPrevClose(day.prevClose, day.prevCloseValue);
    const double prev = day.prevCloseValue;
    const bool noTradeYet = field(QuoteColumn::Last) == notTradedLastPrice;
    const double last = noTradeYet ? prev : numberOf(field(QuoteColumn::Last));
    const double change = last - prev;
    row.quote->SetChange(change);

    cell(QuoteColumn::Code) = day.code;
    cell(QuoteColumn::Name) = day.name;
    cell(QuoteColumn::ChangePercent) = prev != 0 ? formatFixed(change * 100 / prev, 2) : noFigure;
    cell(QuoteColumn::Last) = noTradeYet ? day.prevClose : QString::fromLatin1(field(QuoteColumn::Last));
    cell(QuoteColumn::Change) = prev != 0 ? formatFixed(change, 3) : noFigure;
    cell(QuoteColumn::Bid) = QString::fromLatin1(field(QuoteColumn::Bid));
    cell(QuoteColumn::Ask) = QString::fromLatin1(field(QuoteColumn::Ask));
    cell(QuoteColumn::VolumeLots) = lotsText(field(QuoteColumn::VolumeLots));
    // The half cent rounds a turnover up to the shown cent; a stock that has not traded shows none.
    const double turnover = numberOf(field(QuoteColumn::Turnover));
    cell(QuoteColumn::Turnover) = formatAmount(turnover == 0 ? 0.0 : turnover / 10000 + 0.005);
    cell(QuoteColumn::Open) = day.open;
    cell(QuoteColumn::PrevClose) = day.prevClose;
    return row;
}

} // namespace

Result<QList<QuoteRow>> ProcessQuoteReply(QByteArrayView reply, QByteArrayView codeText,
                                          QuoteTextCache* texts)
{
    using Rows = Result<QList<QuoteRow>>;
    if (reply.isEmpty())
        return Rows::failure(QStringLiteral("the quote server sent an empty reply"));
    // The first requested code follows its market digit.
    const QByteArrayView firstCode =
        codeText.size() > codeLength ? codeText.sliced(1, codeLength) : QByteArrayView();
    if (firstCode.isEmpty() || !reply.startsWith(firstCode))
        return Rows::failure(QStringLiteral("the quote reply does not begin with the first requested stock"));

    const QList<QByteArrayView> records = splitQuoteReply(reply);
    GbkDecoder gbk;
    std::unique_lock<std::mutex> textsLock;
    if (texts)
        textsLock = texts->lock();
    QList<QuoteRow> rows;
    rows.reserve(records.size());
    for (const QByteArrayView record : records)
        rows.append(processRecord(record, gbk, texts));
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
