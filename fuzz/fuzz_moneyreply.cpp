// The money.dll reply body: the protocol's record reads back what it writes; a reply that is taken
// puts two numbers into the funds grid; any other leaves the grid as it was.
#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "protocol/AccountRecords.h"
#include "trading/FundsGrid.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

bool isNumber(const QString& text)
{
    return !std::isnan(morlix::readDouble(text, std::numeric_limits<double>::quiet_NaN()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morlix;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (const std::optional<MoneyRecord> record = readMoneyRecord(bytes);
        record && readMoneyRecord(writeMoneyRecord(*record)) != record)
        std::abort();

    StringGrid grid;
    SetupMoneyGrid(grid);
    const QStringList before = grid.columnTexts(moneyValueColumn);
    const std::optional<MoneyReply> reply = ParseMoneyReply(fromGbk(bytes));
    if (!reply) {
        if (grid.columnTexts(moneyValueColumn) != before)
            std::abort();
        return 0;
    }
    if (!isNumber(reply->available) || !isNumber(reply->totalAssets))
        std::abort();
    ApplyMoneyReply(grid, *reply);
    if (grid.rowCount() != moneyGridRows)
        std::abort();
    for (int row = 0; row < grid.rowCount(); ++row)
        static_cast<void>(MoneyDisplayText(grid, row));
    return 0;
}
