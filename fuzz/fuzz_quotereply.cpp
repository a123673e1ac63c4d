// Quote replies from a quote server: any bytes are processed and applied to a quote and book grid
// pair without crashing, and the grid always ends with one row per record after its header. Every
// input is processed as the next poll of one list, so texts kept from earlier inputs meet new ones.
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteTextCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace morlix;
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
