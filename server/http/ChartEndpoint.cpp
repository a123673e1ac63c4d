#include "http/ChartEndpoint.h"

#include "market/Market.h"

#include <QUrlQuery>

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

HttpResponse chartResponse(Market& market, const QUrl& url)
{
    const QUrlQuery query(url);
    const QByteArray stock = query.queryItemValue(QStringLiteral("stock"), QUrl::FullyDecoded).toLatin1();
    const QString kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    if (stock.isEmpty())
        return badRequest("chart.dll needs a stock");
    if (kind == QStringLiteral("minute"))
        return chartReply(market.minuteChartReply(stock));
    if (kind != QStringLiteral("day"))
        return badRequest("kind must be minute or day");
    int count = defaultChartDays;
    if (query.hasQueryItem(QStringLiteral("count"))) {
        bool ok = false;
        count = query.queryItemValue(QStringLiteral("count")).toInt(&ok);
        if (!ok || count < 1 || count > maxChartDays)
            return badRequest("count must be a whole number from 1 to 500");
    }
    return chartReply(market.dayChartReply(stock, count));
}

} // namespace morlix::server
