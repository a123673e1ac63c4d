#include "trading/OrderChecks.h"

#include "common/Formats.h"
#include "common/TradingCalendar.h"
#include "marketdata/CodeRules.h"

namespace morlix {

namespace {

CheckFailure failure(const char16_t* message, CheckFocus focus)
{
    return {QString::fromUtf16(message), focus};
}

const char16_t* const suspendedMessage = u"该股票今日停牌，不允许委托！";
const char16_t* const delistedMessage = u"该股票已退市，不允许委托！";
const char16_t* const limitMessage = u"委托价格超出了涨跌幅限制，请重新输入！";

struct Limits
{
    double upper = 0.0;
    double lower = 0.0;
    // A label that is not a number reads as 0, which leaves the price unchecked ("不限", empty).
    bool apply() const { return upper != 0.0 && lower != 0.0; }
};

Limits readLimits(const QString& upperText, const QString& lowerText)
{
    return {readDouble(upperText), readDouble(lowerText)};
}

} // namespace

std::optional<CheckFailure> CheckBuyOrder(const BuyCheckInput& in)
{
    if (in.code.isEmpty())
        return failure(u"请输入股票代码！", CheckFocus::CodeBox);
    if (in.name.isEmpty())
        return failure(u"没有该股票代码，请重新输入！", CheckFocus::CodeBox);
    if (in.quantityText.isEmpty())
        return failure(u"请输入委托数量！", CheckFocus::QuantityBox);

    const int quantity = readInt(in.quantityText);
    const int buyable = readInt(in.buyableText);
    const QByteArray kind = StockKindLetter(QStringView(in.code));
    if (kind.isEmpty() || !in.permittedKinds.contains(QString::fromLatin1(kind)))
        return failure(u"您没有买入该股票的权限！", CheckFocus::Unchanged);

    const int bidVolume = readInt(in.bid1VolumeText, -1);
    const int askVolume = readInt(in.ask1VolumeText, -1);
    if (bidVolume == 0 && askVolume == 0 && inSuspensionCheckWindow(in.now))
        return failure(suspendedMessage, CheckFocus::Unchanged);
    if (bidVolume == -1 && askVolume == -1)
        return failure(delistedMessage, CheckFocus::Unchanged);
    if (quantity > buyable)
        return failure(u"您的委托数量超过了可买数量，请重新输入！", CheckFocus::QuantityBox);
    const Limits limits = readLimits(in.upperLimitText, in.lowerLimitText);
    if (limits.apply() && (in.price >= limits.upper || in.price < limits.lower))
        return failure(limitMessage, CheckFocus::PriceBox);
    if (quantity <= 0 || quantity % 100 != 0)
        return failure(u"委托数量必须大于0且为100的整数倍，请重新输入委托数量！", CheckFocus::QuantityBox);
    return std::nullopt;
}

std::optional<CheckFailure> CheckSaleOrder(const SaleCheckInput& in)
{
    if (in.code.isEmpty())
        return failure(u"请在右侧股票列表中选择一只欲卖出的股票！", CheckFocus::Unchanged);
    const int quantity = readInt(in.quantityText);
    const int sellable = readInt(in.sellableText);
    if (quantity <= 0 || quantity > sellable)
        return failure(u"输入的委托数量不正确，请重新输入！", CheckFocus::QuantityBox);
    if (in.heldQuoteName && in.heldQuoteName->isEmpty())
        return failure(delistedMessage, CheckFocus::Unchanged);
    if (readInt(in.bid1VolumeText) == 0 && readInt(in.ask1VolumeText) == 0 && inSuspensionCheckWindow(in.now))
        return failure(suspendedMessage, CheckFocus::Unchanged);
    const Limits limits = readLimits(in.upperLimitText, in.lowerLimitText);
    if (limits.apply() && (in.price > limits.upper || in.price <= limits.lower))
        return failure(limitMessage, CheckFocus::PriceBox);
    return std::nullopt;
}

} // namespace morlix
