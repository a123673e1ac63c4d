// A quote server's chart.dll reply, read both as minute and as daily bars: a chart that is taken has
// its bars in order, inside their ranges and with finite figures.
#include "marketdata/ChartData.h"
#include "protocol/ChartReply.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morlix;
    const QByteArrayView reply(data, static_cast<qsizetype>(size));
    if (const Result<MinuteChart> minute = parseMinuteChart(reply); minute.ok()) {
        int before = -1;
        for (const MinuteBar& bar : minute->bars) {
            if (bar.minute <= before || bar.minute >= 24 * 60 || !std::isfinite(bar.price) || bar.volume < 0)
                std::abort();
            before = bar.minute;
        }
    }
    if (const Result<DayChart> day = parseDayChart(reply); day.ok()) {
        QDate before;
        for (const DayBar& bar : day->bars) {
            if ((before.isValid() && bar.day <= before) || bar.low > bar.open || bar.low > bar.close ||
                bar.high < bar.open || bar.high < bar.close)
                std::abort();
            before = bar.day;
        }
        for (const double average : movingAverage(day->bars, 5)) {
            if (!std::isfinite(average))
                std::abort();
        }
    }
    return 0;
}
