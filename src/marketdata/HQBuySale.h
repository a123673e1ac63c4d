#pragma once

#include "common/Result.h"
#include "common/StringGrid.h"

#include <QPointer>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <span>

namespace morlix {

// Columns of a quote grid; row 0 holds their headers.
enum class QuoteColumn : int {
    Code = 0,
    Name = 1,
    ChangePercent = 2,
    Last = 3,
    Change = 4,
    Bid = 5,
    Ask = 6,
    VolumeLots = 7,
    Turnover = 8,
    Open = 9,
    PrevClose = 10,
};
inline constexpr int quoteColumnCount = 11;

// Columns of a five-level book grid: rows 0-4 are ask levels 5 down to 1, row 5 separates, rows 6-10
// are bid levels 1 to 5.
enum class BookColumn : int { Label = 0, Price = 1, Volume = 2, Spare = 3 };
inline constexpr int bookColumnCount = 4;
inline constexpr int bookRowCount = 11;
inline constexpr int bookSeparatorRow = 5;

constexpr int col(QuoteColumn column)
{
    return static_cast<int>(column);
}
constexpr int col(BookColumn column)
{
    return static_cast<int>(column);
}

// The quote record of a quote grid row (attached to column 1): the change against the previous
// close, which colours the row.
class THQGridAttach final : public GridAttachment
{
public:
    double Change() const { return m_change; }
    // 1, -1 or 0: the sign of Change.
    int Direction() const { return m_direction; }
    double PrevClose() const { return m_prevClose; }
    const QString& PrevCloseText() const { return m_prevCloseText; }

    void SetChange(double change);
    // Keeps the text as received and its value (0 when it is not a number).
    void SetPrevClose(const QString& text);
    // The same with the value read already.
    void SetPrevClose(const QString& text, double value);

private:
    double m_change = 0.0;
    int m_direction = 0;
    double m_prevClose = 0.0;
    QString m_prevCloseText;
};

// The book record of a quote grid row (attached to column 0): 20 slots in the order of the quote
// reply, ask price 5, ask volume 5, ... ask price 1, ask volume 1, bid price 1, bid volume 1, ... bid
// volume 5.
class THQBuySale final : public GridAttachment
{
public:
    static constexpr int slotCount = 20;
    static constexpr int levelCount = 5;

    THQBuySale() = default;
    // All slots from one UTF-8 text that holds at least 20 comma-separated values (the tail of a
    // quote record), kept in the record itself rather than as twenty strings.
    explicit THQBuySale(QByteArrayView utf8CommaSeparatedSlots);
    // The same with the slots found in that text already.
    THQBuySale(QByteArrayView utf8CommaSeparatedSlots, std::span<const QByteArrayView, slotCount> slots);

    // i from 1 to 20; any other number fails with "%d is out of range.".
    Status SetSlot(int i, const QString& text);
    // Empty for a number outside 1 to 20.
    QString Slot(int i) const;
    // "price,volume" of ask or bid level n, 1 to 5; any other level fails with "%d is out of range.".
    Result<QString> AskLevel(int n) const;
    Result<QString> BidLevel(int n) const;

    // The slots of a level without the range check; n must be 1 to 5.
    QString askPrice(int n) const { return slot(10 - 2 * n); }
    QString askVolume(int n) const { return slot(11 - 2 * n); }
    QString bidPrice(int n) const { return slot(2 * n + 8); }
    QString bidVolume(int n) const { return slot(2 * n + 9); }

private:
    // Slots lie within the tail of one quote record, so 32 bits hold their places; a place beyond
    // that would wrap to a smaller one and still lie within the text.
    struct Span
    {
        quint32 start = 0;
        quint32 length = 0;
    };
    static Span span(qsizetype start, qsizetype length)
    {
        return {static_cast<quint32>(start), static_cast<quint32>(length)};
    }
    QString slot(int index) const
    {
        const Span& span = m_spans[static_cast<std::size_t>(index)];
        return QString::fromUtf8(m_text.constData() + span.start, static_cast<qsizetype>(span.length));
    }

    // A usual book (twenty prices and volumes, some 150 bytes) fits in the record, so a quote row's
    // book costs no allocation of its own; only the shown book's slots become strings.
    static constexpr qsizetype inlineTextLength = 192;
    QVarLengthArray<char, inlineTextLength> m_text;
    std::array<Span, slotCount> m_spans;
};

// Attached to cell (0, 5) of a book grid: whose book it shows.
class TBuySaleObject final : public GridAttachment
{
public:
    // Previous close of the stock shown; its book prices are coloured against it.
    double PrevClose = 0.0;
    // The quote grid this book belongs to.
    QPointer<StringGrid> QuoteGrid;
};

// Attached to cell (0, 0) of a quote grid: its book grid and the row whose book that shows.
class QuoteGridLink final : public GridAttachment
{
public:
    QPointer<StringGrid> BookGrid;
    int Tag = 1;
};

// Five labelled levels, an empty book and the grid's TBuySaleObject.
void SetupBookGrid(StringGrid& bookGrid);
// The header row and one empty data row, linked to its book grid (set up first).
void SetupQuoteGrid(StringGrid& quoteGrid, StringGrid& bookGrid);

std::shared_ptr<QuoteGridLink> quoteGridLink(const StringGrid& quoteGrid);
std::shared_ptr<TBuySaleObject> buySaleObject(const StringGrid& bookGrid);
std::shared_ptr<THQGridAttach> quoteRecord(const StringGrid& quoteGrid, int row);
std::shared_ptr<THQBuySale> bookRecord(const StringGrid& quoteGrid, int row);

// Writes the five ask and bid levels of one book into a book grid, in one change report.
void FillBook(const THQBuySale& book, StringGrid& bookGrid, double prevClose);

// The user (or the program) selected a quote grid row: its book is shown from now on, at once when
// the row has one; a row without a book leaves the book grid as it is.
void selectQuoteRow(StringGrid& quoteGrid, int row);

// Drop the records of column 0 (books), respectively column 1 (quotes), of every data row.
void ReleaseBookRecords(StringGrid& quoteGrid);
void ReleaseQuoteRecords(StringGrid& quoteGrid);

} // namespace morlix
