// The userinfo.dll reply as the trading panel takes it: a complete body fills the funds and holdings
// grids from the profile (both read by the protocol's profile reader); any other leaves them as they
// were.
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "startup/UserInfoUnit.h"
#include "trading/AccountRequests.h"
#include "trading/FundsGrid.h"
#include "trading/Holdings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morlix;
    StringGrid money;
    StringGrid stock;
    SetupMoneyGrid(money);
    SetupHoldingsGrid(stock);
    const QString body = fromGbk(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!IsCompleteProfileReply(body))
        return 0;
    TUserInfo profile;
    profile.ParseProfileReply(body);
    FillMoneyValues(money, profile.InitialCapital, profile.MoneyValues);
    const QStringList codes = FillHoldingsGrid(stock, profile.Holdings);
    if (money.rowCount() != moneyGridRows || codes.size() != stock.rowCount() || stock.rowCount() < 2)
        std::abort();
    const int count = StockCount(stock);
    if (count < 0 || count > stock.rowCount() - 1)
        std::abort();
    for (int row = 0; row < money.rowCount(); ++row)
        static_cast<void>(MoneyDisplayText(money, row));
    return 0;
}
