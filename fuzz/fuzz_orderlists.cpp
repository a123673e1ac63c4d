// The entrust.dll and deal.dll reply bodies: the first byte chooses the list. The protocol's reader
// keeps no blank or separator in an item, and a whole record reads back what it writes; every record
// becomes one row, and no cell keeps a blank or a record separator.
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "protocol/OrderListRecords.h"
#include "trading/OrderLists.h"
#include "trading/OrderSender.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morlix;
    if (size == 0)
        return 0;
    const bool deals = data[0] % 2 == 1;
    const QByteArrayView body(data + 1, static_cast<qsizetype>(size - 1));
    for (const QList<QByteArray>& items : readListRecords(body)) {
        for (const QByteArray& item : items) {
            if (item.contains(' ') || item.contains(';') || item.contains('\n'))
                std::abort();
        }
        // A CR that ends a line is read as its CR LF end, so a record whose last written item ends in
        // one cannot come back; the service never writes such an item.
        const auto lastWrittenEndsInCr = [&items](qsizetype count) {
            return items.at(count - 1).endsWith('\r');
        };
        if (const std::optional<OrderListRecord> order = readOrderListRecord(items);
            order && !lastWrittenEndsInCr(orderListItemCount) &&
            readOrderListRecord(readListRecords(writeOrderListRecord(*order)).value(0)) != order)
            std::abort();
        if (const std::optional<DealListRecord> deal = readDealListRecord(items);
            deal && !lastWrittenEndsInCr(dealListItemCount) &&
            readDealListRecord(readListRecords(writeDealListRecord(*deal)).value(0)) != deal)
            std::abort();
    }

    const QList<QList<QByteArray>> records = ParseListBody(fromGbk(body));
    StringGrid grid;
    if (deals) {
        SetupDealGrid(grid);
        FillDealGrid(grid, records);
    } else {
        SetupOrderGrid(grid);
        FillOrderGrid(grid, records);
    }
    if (grid.rowCount() != std::max<qsizetype>(records.size() + 1, 2))
        std::abort();
    for (int row = 1; row < grid.rowCount(); ++row) {
        for (const QString& cell : grid.rowTexts(row)) {
            if (cell.contains(u' ') || cell.contains(u';') || cell.contains(u'\n'))
                std::abort();
        }
        if (!deals && IsCancellable(grid, row))
            static_cast<void>(CancelTicket(grid, row));
    }
    return 0;
}
