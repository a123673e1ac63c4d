// Quote replies from a quote server: any bytes are processed and applied to a quote and book grid
// pair without crashing, and the grid always ends with one row per record after its header. Every
// input is processed as the next poll of one list, so texts kept from earlier inputs meet new ones.
// A record whose values read writes a record that reads again, to the same values at three places
// (the turnover to the cent). A traded price of 0 reads back as no trade, and amounts beyond a
// double's cents are left out of that check.
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteTextCache.h"
#include "protocol/QuoteRecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void rewriteRecords(QByteArrayView reply)
{
    using namespace morlix;
    static const QList<RequestedQuoteField> fields = readQuoteFieldList(quoteFieldList());
    QByteArray storage;
    QByteArray rewrittenStorage;
    for (const QByteArrayView record : splitQuoteReply(reply)) {
        const std::optional<QuoteRecord> values = readQuoteRecord(splitQuoteRecord(record, storage));
        if (!values || (values->traded && values->last == 0) || std::abs(values->turnover) >= 1e15)
            continue;
        QByteArray rewritten;
        appendQuoteRecord(rewritten, *values, fields);
        const std::optional<QuoteRecord> again =
            readQuoteRecord(splitQuoteRecord(rewritten, rewrittenStorage));
        if (!again || again->code != values->code || again->volume != values->volume)
            std::abort();
        QuoteRecord expected = *values;
        expected.turnover = again->turnover;
        if (values->decimals == 3 && *again != expected)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace morlix;
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    rewriteRecords(reply);
    // Ask for the stock the reply begins with, so most inputs get past the first-code check.
    const QByteArray codeText = "1" + reply.left(6) + ",0000001";
    static QuoteTextCache texts;
    const auto rows = ProcessQuoteReply(reply, codeText, &texts);
    if (!rows)
        return 0;
    StringGrid book;
    StringGrid quotes;
    SetupBookGrid(book);
    SetupQuoteGrid(quotes, book);
    applyQuoteRows(quotes, *rows, 1, &book);
    if (quotes.rowCount() != rows->size() + 1)
        std::abort();
    for (int row = 1; row < quotes.rowCount(); ++row) {
        const QuoteRow& processed = (*rows)[row - 1];
        if (processed.cells.size() > quoteColumnCount || (processed.book && !processed.quote))
            std::abort();
        selectQuoteRow(quotes, row);
        for (int column = 0; column < quoteColumnCount; ++column)
            (void)quoteCellLook(quotes, column, row, false);
    }
    for (int row = 0; row < bookRowCount; ++row) {
        for (int column = 0; column < bookColumnCount; ++column)
            (void)bookCellLook(book, column, row);
    }
    return 0;
}
