#include "marketdata/ChartThread.h"

#include "common/CancelToken.h"
#include "common/QueuedHandover.h"
#include "marketdata/CodeRules.h"
#include "service/vurHTTP.h"

namespace morlix {

namespace {

constexpr quint8 systemProxySettings = 1;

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
    TzypHTTP downloader(systemProxySettings, &cancel);
    const QByteArray address = chartRequestAddress(m_serverUrl.toUtf8(), QuoteCode(m_code), m_kind);
    const TzypHTTP::TextDownload got = downloader.DownloadToText(QString::fromUtf8(address));
    if (got.ok && !cancel.isCanceled()) {
        if (got.text.isEmpty()) {
            result.outcome = ChartFetchResult::Outcome::NoBars;
        } else if (m_kind == ChartKind::Minute) {
            Result<MinuteChart> chart = parseMinuteChart(got.text);
            if (chart && chart->code == m_code) {
                result.outcome = ChartFetchResult::Outcome::Drawn;
                result.minute = std::make_shared<const MinuteChart>(std::move(chart).value());
            } else {
                result.outcome = ChartFetchResult::Outcome::NotServed;
            }
        } else {
            Result<DayChart> chart = parseDayChart(got.text);
            if (chart && chart->code == m_code) {
                result.outcome = ChartFetchResult::Outcome::Drawn;
                result.day = std::make_shared<const DayChart>(std::move(chart).value());
            } else {
                result.outcome = ChartFetchResult::Outcome::NotServed;
            }
        }
    }
    passQueuedHandover();
    Q_EMIT ChartFetched(result);
}

} // namespace morlix
