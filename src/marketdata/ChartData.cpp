#include "marketdata/ChartData.h"

namespace morlix {

QByteArray chartRequestAddress(QByteArrayView serverUrl, QByteArrayView quoteCode, ChartKind kind)
{
    QByteArray address = serverUrl.toByteArray();
    if (!address.endsWith('/'))
        address.append('/');
    address.append("chart.dll?stock=");
    address.append(quoteCode);
    if (kind == ChartKind::Minute)
        address.append("&kind=minute");
    else
        address.append("&kind=day&count=").append(QByteArray::number(chartDayCount));
    return address;
}

std::vector<double> movingAverage(const std::vector<DayBar>& bars, int days)
{
    std::vector<double> averages(bars.size(), 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        if (i >= static_cast<size_t>(days))
            sum -= bars[i - static_cast<size_t>(days)].close;
        if (i + 1 >= static_cast<size_t>(days))
            averages[i] = sum / days;
    }
    return averages;
}

} // namespace morlix
