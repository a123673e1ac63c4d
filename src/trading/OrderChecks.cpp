/*
 * Decides whether a buy or sell ticket may be sent and, if not, which message appears and where
 * the focus goes. Both checks stop at the first failure, so the order of the tests decides what
 * the user is told when several things are wrong. They work only on the values in their input,
 * including the current time. Typed quantities go through NormalizeQuantityText and ReadQuantity,
 * which turn unusable text into 0, and prices are compared as whole numbers.
 */
#include "trading/OrderChecks.h"

#include "common/Formats.h"
#include "common/TradingCalendar.h"
#include "protocol/CodeRules.h"
#include "protocol/PriceRules.h"

#include <cmath>
#include <limits>

namespace morlix {

namespace {

CheckFailure failure(const char16_t* message, CheckFocus focus)
{
    return {QString::fromUtf16(message), focus};
}

const char16_t* const suspendedMessage = u"该股票今日停牌，不允许委托！";
const char16_t* const delistedMessage = u"该股票已退市，不允许委托！";
const char16_t* const limitMessage = u"委托价格超出了涨跌幅限制，请重新输入！";

const char16_t* const quoteNotArrivedMessage = u"该股票的行情尚未到达，请稍后再委托！";

// Prices are compared in whole tenths of a cent, so that a limit and a price that show alike compare
// alike.
qint64 mils(double price)
{
    // 10.01 becomes 10010. Rounding instead of cutting off keeps a product that lands just below
    // the whole number from losing a unit.
    return std::llround(price * 1000.0);
}

} // namespace

QString QuoteNotArrivedMessage()
{
    return QString::fromUtf16(quoteNotArrivedMessage);
}

QString NormalizeQuantityText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return {};
    }
    qsizetype first = 0;
    // Stops before the last digit, so "000" becomes "0" and not an empty text.
    while (first < trimmed.size() - 1 && trimmed[first] == u'0')
        ++first;
    return trimmed.mid(first);
}

qint64 ReadQuantity(const QString& text)
{
    const QString digits = NormalizeQuantityText(text);
    // Beyond 18 digits the figure means nothing; it fails every check as too large.
    if (digits.size() > 18)
        return std::numeric_limits<qint64>::max();
    // Any 18 digits fit into qint64, and the empty text of an unusable entry converts to 0.
    return digits.toLongLong();
}

std::optional<CheckFailure> CheckBuyOrder(const BuyCheckInput& in)
{
    if (in.code.isEmpty())
        return failure(u"请输入股票代码！", CheckFocus::CodeBox);
    if (in.name.isEmpty())
        return failure(u"没有该股票代码，请重新输入！", CheckFocus::CodeBox);
    if (!in.quoteArrived)
        return failure(quoteNotArrivedMessage, CheckFocus::Unchanged);
    if (in.quantityText.trimmed().isEmpty())
        return failure(u"请输入委托数量！", CheckFocus::QuantityBox);

    const qint64 quantity = ReadQuantity(in.quantityText);
    const QByteArray kind = StockKindLetter(QStringView(in.code));
    // The empty kind is tested separately because contains() is true for an empty string.
    if (kind.isEmpty() || !in.permittedKinds.contains(QString::fromLatin1(kind)))
        return failure(u"您没有买入该股票的权限！", CheckFocus::Unchanged);

    // -1 stands for a volume that cannot be read, 0 for an empty side of the book. Both sides must
    // agree before the order is refused: a stock with buyers but no sellers passes.
    const int bidVolume = readInt(in.bid1VolumeText, -1);
    const int askVolume = readInt(in.ask1VolumeText, -1);
    if (bidVolume == 0 && askVolume == 0 && inSuspensionCheckWindow(in.now))
        return failure(suspendedMessage, CheckFocus::Unchanged);
    if (bidVolume == -1 && askVolume == -1)
        return failure(delistedMessage, CheckFocus::Unchanged);
    if (quantity > in.buyable)
        return failure(u"您的委托数量超过了可买数量，请重新输入！", CheckFocus::QuantityBox);
    const qint64 price = mils(in.price);
    // A buy at the upper limit is refused and one at the lower limit passes. With an upper limit
    // of 11.00, 10.99 is accepted and 11.00 is not.
    if (in.limits && (price >= mils(in.limits->upper) || price < mils(in.limits->lower)))
        return failure(limitMessage, CheckFocus::PriceBox);
    // Text such as "1e3" was read as 0 and is refused here. 250 is refused too, as it is not made
    // of whole lots.
    if (quantity <= 0 || quantity % sharesPerLot != 0)
        return failure(u"委托数量必须大于0且为100的整数倍，请重新输入委托数量！", CheckFocus::QuantityBox);
    return std::nullopt;
}

std::optional<CheckFailure> CheckSaleOrder(const SaleCheckInput& in)
{
    if (in.code.isEmpty())
        return failure(u"请在右侧股票列表中选择一只欲卖出的股票！", CheckFocus::Unchanged);
    if (!in.held)
        return failure(u"您没有该股票，不能卖出！", CheckFocus::Unchanged);
    if (!in.quoteArrived)
        return failure(quoteNotArrivedMessage, CheckFocus::Unchanged);
    const qint64 quantity = ReadQuantity(in.quantityText);
    // No lot rule applies to a sale, so a remainder of 37 shares can be sold.
    if (quantity <= 0 || quantity > in.sellable)
        return failure(u"输入的委托数量不正确，请重新输入！", CheckFocus::QuantityBox);
    // Only a row that exists with an empty name counts as delisted. Without a row there is nothing
    // to judge by, and the check is passed over.
    if (in.heldQuoteName && in.heldQuoteName->isEmpty())
        return failure(delistedMessage, CheckFocus::Unchanged);
    if (readInt(in.bid1VolumeText) == 0 && readInt(in.ask1VolumeText) == 0 && inSuspensionCheckWindow(in.now))
        return failure(suspendedMessage, CheckFocus::Unchanged);
    const qint64 price = mils(in.price);
    // The mirror image of the buy rule: a sale may go at the upper limit but not at the lower one.
    if (in.limits && (price > mils(in.limits->upper) || price <= mils(in.limits->lower)))
        return failure(limitMessage, CheckFocus::PriceBox);
    return std::nullopt;
}

} // namespace morlix
