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

} // namespace

HttpResponse chartResponse(Market& market, const QUrl& url)
{
    const QUrlQuery query(url);
    const QByteArray stock = query.queryItemValue(QStringLiteral("stock"), QUrl::FullyDecoded).toLatin1();
    const QString kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    if (stock.isEmpty())
        return badRequest("chart.dll needs a stock");
    Result<QByteArray> reply = Result<QByteArray>::failure(QString());
    if (kind == QStringLiteral("minute")) {
        reply = market.minuteChartReply(stock);
    } else if (kind == QStringLiteral("day")) {
        int count = defaultChartDays;
        if (query.hasQueryItem(QStringLiteral("count"))) {
            bool ok = false;
            count = query.queryItemValue(QStringLiteral("count")).toInt(&ok);
            if (!ok || count < 1 || count > maxChartDays)
                return badRequest("count must be a whole number from 1 to 500");
        }
        reply = market.dayChartReply(stock, count);
    } else {
        return badRequest("kind must be minute or day");
    }
    if (!reply)
        return HttpResponse::plain(500, QByteArrayLiteral("The chart could not be read"));
    return {200, std::move(reply).value()};
}

} // namespace morlix::server
