#include "marketdata/HQBuySale.h"

#include "common/Formats.h"
#include "protocol/CommaFields.h"

#include <algorithm>

namespace morlix {

namespace {

QString outOfRange(int number)
{
    return QStringLiteral("%1 is out of range.").arg(number);
}

bool isLevel(int n)
{
    return n >= 1 && n <= THQBuySale::levelCount;
}

} // namespace

void THQGridAttach::SetChange(double change)
{
    if (change == m_change)
        return;
    m_change = change;
    m_direction = change > 0 ? 1 : change < 0 ? -1 : 0;
}

void THQGridAttach::SetPrevClose(const QString& text)
{
    if (text == m_prevCloseText)
        return;
    m_prevCloseText = text;
    m_prevClose = readDouble(text);
}

void THQGridAttach::SetPrevClose(const QString& text, double value)
{
    m_prevCloseText = text;
    m_prevClose = value;
}

THQBuySale::THQBuySale(QByteArrayView utf8CommaSeparatedSlots)
{
    m_text.append(utf8CommaSeparatedSlots.data(), utf8CommaSeparatedSlots.size());
    std::array<QByteArrayView, slotCount> slots;
    const qsizetype found = std::min<qsizetype>(
        splitAtCommas(QByteArrayView(m_text.constData(), m_text.size()), slots), slotCount);
    for (qsizetype i = 0; i < found; ++i) {
        const QByteArrayView slot = slots[static_cast<std::size_t>(i)];
        m_spans[static_cast<std::size_t>(i)] = span(slot.data() - m_text.constData(), slot.size());
    }
}

THQBuySale::THQBuySale(QByteArrayView utf8CommaSeparatedSlots,
                       std::span<const QByteArrayView, slotCount> slots)
{
    m_text.append(utf8CommaSeparatedSlots.data(), utf8CommaSeparatedSlots.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        m_spans[i] = span(slots[i].data() - utf8CommaSeparatedSlots.data(), slots[i].size());
}

Status THQBuySale::SetSlot(int i, const QString& text)
{
    if (i < 1 || i > slotCount)
        return Status::failure(outOfRange(i));
    // The old value stays unused in the text: slots are set once per poll.
    const QByteArray utf8 = text.toUtf8();
    m_spans[static_cast<std::size_t>(i - 1)] = span(m_text.size(), utf8.size());
    m_text.append(utf8.constData(), utf8.size());
    return Status::success();
}

QString THQBuySale::Slot(int i) const
{
    return i >= 1 && i <= slotCount ? slot(i - 1) : QString();
}

Result<QString> THQBuySale::AskLevel(int n) const
{
    if (!isLevel(n))
        return Result<QString>::failure(outOfRange(n));
    return askPrice(n) + u',' + askVolume(n);
}

Result<QString> THQBuySale::BidLevel(int n) const
{
    if (!isLevel(n))
        return Result<QString>::failure(outOfRange(n));
    return bidPrice(n) + u',' + bidVolume(n);
}

void SetupBookGrid(StringGrid& bookGrid)
{
    GridUpdateBatch batch(bookGrid);
    bookGrid.setColumnCount(bookColumnCount);
    bookGrid.setRowCount(bookRowCount);
    bookGrid.setColumnCommaText(col(BookColumn::Label),
                                QStringLiteral("卖⑤,卖④,卖③,卖②,卖①,,买①,买②,买③,买④,买⑤"));
    bookGrid.setAttachment(col(BookColumn::Label), bookSeparatorRow, std::make_shared<TBuySaleObject>());
}

void SetupQuoteGrid(StringGrid& quoteGrid, StringGrid& bookGrid)
{
    GridUpdateBatch batch(quoteGrid);
    quoteGrid.setColumnCount(quoteColumnCount);
    quoteGrid.setRowCount(2);
    quoteGrid.setRowCommaText(
        0, QStringLiteral("代码,名称,涨跌幅%,现价,日涨跌,买入价,卖出价,成交量(手),成交额(亿),今开,昨收"));
    auto link = std::make_shared<QuoteGridLink>();
    link->BookGrid = &bookGrid;
    quoteGrid.setAttachment(col(QuoteColumn::Code), 0, link);
    if (const auto owner = buySaleObject(bookGrid))
        owner->QuoteGrid = &quoteGrid;
}

std::shared_ptr<QuoteGridLink> quoteGridLink(const StringGrid& quoteGrid)
{
    return quoteGrid.attachmentAs<QuoteGridLink>(col(QuoteColumn::Code), 0);
}

std::shared_ptr<TBuySaleObject> buySaleObject(const StringGrid& bookGrid)
{
    return bookGrid.attachmentAs<TBuySaleObject>(col(BookColumn::Label), bookSeparatorRow);
}

std::shared_ptr<THQGridAttach> quoteRecord(const StringGrid& quoteGrid, int row)
{
    return row >= 1 ? quoteGrid.attachmentAs<THQGridAttach>(col(QuoteColumn::Name), row) : nullptr;
}

std::shared_ptr<THQBuySale> bookRecord(const StringGrid& quoteGrid, int row)
{
    return row >= 1 ? quoteGrid.attachmentAs<THQBuySale>(col(QuoteColumn::Code), row) : nullptr;
}

void FillBook(const THQBuySale& book, StringGrid& bookGrid, double prevClose)
{
    if (const auto owner = buySaleObject(bookGrid))
        owner->PrevClose = prevClose;
    GridUpdateBatch batch(bookGrid);
    for (int level = 1; level <= THQBuySale::levelCount; ++level) {
        const int askRow = bookSeparatorRow - level;
        const int bidRow = bookSeparatorRow + level;
        bookGrid.setCell(col(BookColumn::Price), askRow, book.askPrice(level));
        bookGrid.setCell(col(BookColumn::Volume), askRow, book.askVolume(level));
        bookGrid.setCell(col(BookColumn::Spare), askRow, QString());
        bookGrid.setCell(col(BookColumn::Price), bidRow, book.bidPrice(level));
        bookGrid.setCell(col(BookColumn::Volume), bidRow, book.bidVolume(level));
        bookGrid.setCell(col(BookColumn::Spare), bidRow, QString());
    }
}

void selectQuoteRow(StringGrid& quoteGrid, int row)
{
    const auto link = quoteGridLink(quoteGrid);
    if (!link)
        return;
    link->Tag = row;
    const auto book = bookRecord(quoteGrid, row);
    if (book && link->BookGrid)
        FillBook(*book, *link->BookGrid, readDouble(quoteGrid.cell(col(QuoteColumn::PrevClose), row)));
}

void ReleaseBookRecords(StringGrid& quoteGrid)
{
    for (int row = 1; row < quoteGrid.rowCount(); ++row)
        quoteGrid.setAttachment(col(QuoteColumn::Code), row, nullptr);
}

void ReleaseQuoteRecords(StringGrid& quoteGrid)
{
    for (int row = 1; row < quoteGrid.rowCount(); ++row)
        quoteGrid.setAttachment(col(QuoteColumn::Name), row, nullptr);
}

} // namespace morlix
