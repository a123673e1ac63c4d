#include "marketdata/ChartThread.h"

#include "common/CancelToken.h"
#include "common/QueuedHandover.h"
#include "protocol/CodeRules.h"
#include "service/vurHTTP.h"

namespace morlix {

namespace {

// A parsed chart of the stock asked for is drawn; anything else says the server does not serve charts.
template <typename Chart>
ChartFetchResult::Outcome takeChart(Result<Chart> chart, const QString& code,
                                    std::shared_ptr<const Chart>& slot)
{
    if (!chart || QLatin1StringView(chart->code) != code)
        return ChartFetchResult::Outcome::NotServed;
    slot = std::make_shared<const Chart>(std::move(chart).value());
    return ChartFetchResult::Outcome::Drawn;
}

} // namespace

TChartThread::TChartThread(quint64 serial, QString code, ChartKind kind, QString serverUrl)
    : m_serial(serial), m_code(std::move(code)), m_kind(kind), m_serverUrl(std::move(serverUrl))
{
}

void TChartThread::run(CancelToken& cancel)
{
    ChartFetchResult result;
    result.serial = m_serial;
    result.code = m_code;
    result.kind = m_kind;
    result.serverUrl = m_serverUrl;
    TzypHTTP downloader(TransferPolicy::download(), &cancel);
    const QByteArray address = chartRequestAddress(m_serverUrl.toUtf8(), QuoteCode(m_code), m_kind);
    const TzypHTTP::TextDownload got = downloader.DownloadToText(QString::fromUtf8(address));
    if (got.ok && !cancel.isCanceled()) {
        if (got.text.isEmpty()) {
            result.outcome = ChartFetchResult::Outcome::NoBars;
        } else if (m_kind == ChartKind::Minute) {
            result.outcome = takeChart(parseMinuteChart(got.text), m_code, result.minute);
        } else {
            result.outcome = takeChart(parseDayChart(got.text), m_code, result.day);
        }
    }
    passQueuedHandover();
    Q_EMIT ChartFetched(result);
}

} // namespace morlix
