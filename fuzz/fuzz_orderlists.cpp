// The entrust.dll and deal.dll reply bodies: the first byte chooses the list. Every record becomes
// one row; no cell keeps a blank or a record separator.
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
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
    const QList<QStringList> records =
        ParseListBody(fromGbk(QByteArrayView(data + 1, static_cast<qsizetype>(size - 1))));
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
