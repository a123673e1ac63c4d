/*
 * Checks a chart query and passes it to the market: a minute chart needs only a stock and ignores
 * "count", while a day chart also takes a number of days. Errors in the query are answered before
 * the market is asked.
 */
#include "http/ChartEndpoint.h"

#include "market/Market.h"

namespace morlix::server {

namespace {

constexpr int defaultChartDays = 120;

HttpResponse badRequest(const char* why)
{
    return HttpResponse::plain(400, QByteArray(why));
}

HttpResponse chartReply(Result<QByteArray> reply)
{
    if (!reply)
        return HttpResponse::plain(500, QByteArrayLiteral("The chart could not be read"));
    return {200, std::move(reply).value()};
}

} // namespace

HttpResponse chartResponse(Market& market, const RequestTarget& target)
{
    const QByteArray stock = target.queryValue("stock");
    const QByteArray kind = target.queryValue("kind");
    if (stock.isEmpty())
        return badRequest("chart.dll needs a stock");
    if (kind == "minute")
        return chartReply(market.minuteChartReply(stock));
    if (kind != "day")
        return badRequest("kind must be minute or day");
    int count = defaultChartDays;
    if (const QByteArray countText = target.queryValue("count"); !countText.isEmpty()) {
        bool ok = false;
        count = countText.toInt(&ok);
        // Text that is not a number leaves `ok` false. The message holds the upper limit as fixed
        // text, so it has to change along with maxChartDays.
        if (!ok || count < 1 || count > maxChartDays)
            return badRequest("count must be a whole number from 1 to 500");
    }
    return chartReply(market.dayChartReply(stock, count));
}

} // namespace morlix::server
