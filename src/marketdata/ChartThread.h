#pragma once

#include "common/BackgroundJob.h"
#include "marketdata/ChartData.h"

#include <QString>

#include <memory>

namespace morlix {

// What one chart request brings back to the user-interface thread.
struct ChartFetchResult
{
    enum class Outcome {
        Drawn,     // the chart arrived
        NoBars,    // the server knows no chart of the stock (an empty reply)
        NotServed, // the server has no "chart.dll": a reply that is not a chart (404, another page)
        Failed,    // no reply: the connection failed, timed out or was cancelled
    };

    quint64 serial = 0;
    QString code;
    ChartKind kind = ChartKind::Minute;
    QString serverUrl;
    Outcome outcome = Outcome::Failed;
    // Shared, so that handing the bars over copies none of them.
    std::shared_ptr<const MinuteChart> minute;
    std::shared_ptr<const DayChart> day;
};

// One chart request: fetches a stock's minute or daily bars from a quote server and reads them on its
// own thread.
class TChartThread final : public BackgroundJob
{
    Q_OBJECT

public:
    // `code` is six digits; `serverUrl` the quote server's address.
    TChartThread(quint64 serial, QString code, ChartKind kind, QString serverUrl);
    Q_DISABLE_COPY_MOVE(TChartThread)

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted once on the job's thread as its last act; connect queued.
    void ChartFetched(const morlix::ChartFetchResult& result);

private:
    const quint64 m_serial;
    const QString m_code;
    const ChartKind m_kind;
    const QString m_serverUrl;
};

} // namespace morlix
