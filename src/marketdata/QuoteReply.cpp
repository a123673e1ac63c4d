#include "marketdata/QuoteReply.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"

#include <array>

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
    std::array<char16_t, 64> buffer;
    if (bytes.size() > static_cast<qsizetype>(buffer.size()))
        return readDouble(QString::fromLatin1(bytes));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        buffer[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bytes[i]);
    return readDouble(QStringView(buffer.data(), bytes.size()));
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

    std::array<QByteArrayView, bookFields> fields;
    qsizetype count = 0;
    qsizetype start = 0;
    const QByteArrayView text = compact.isNull() ? content : QByteArrayView(compact);
    for (;;) {
        const qsizetype comma = text.indexOf(',', start);
        const qsizetype end = comma < 0 ? text.size() : comma;
        if (count < bookFields)
            fields[static_cast<std::size_t>(count)] = text.sliced(start, end - start);
        ++count;
        if (comma < 0)
            break;
        start = comma + 1;
    }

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
    const QString lastText =
        field(QuoteColumn::Last) == "0.000" ? prevText : QString::fromLatin1(field(QuoteColumn::Last));
    const double prev = row.quote->PrevClose();
    const double change = readDouble(lastText) - prev;
    row.quote->SetChange(change);

    row.cells = {textOf(field(QuoteColumn::Code), gbk),
                 textOf(field(QuoteColumn::Name), gbk),
                 prev != 0 ? formatFixed(change * 100 / prev, 2) : noFigure,
                 lastText,
                 prev != 0 ? formatFixed(change, 3) : noFigure,
                 QString::fromLatin1(field(QuoteColumn::Bid)),
                 QString::fromLatin1(field(QuoteColumn::Ask)),
                 formatQuantity(numberOf(field(QuoteColumn::VolumeLots)) / 100),
                 formatAmount(numberOf(field(QuoteColumn::Turnover)) / 10000 + 0.005),
                 QString::fromLatin1(field(QuoteColumn::Open)),
                 prevText};

    if (count >= bookFields) {
        const QByteArrayView bookText = text.sliced(fields[bookFirstField].data() - text.data());
        row.book = std::make_shared<THQBuySale>(textOf(bookText, gbk));
    }
    return row;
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
    rows.reserve(text.count(';') + 1);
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
