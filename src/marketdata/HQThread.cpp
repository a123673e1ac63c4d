/*
 * Polls one list of quotes on worker threads and puts the rows into its grid on the user-interface
 * thread. TimerTick asks the schedule what is due, StartPoll hands a job its own copy of the codes
 * and the selected row, and run downloads and parses the reply. The result comes back to
 * pollFinished, which fills the grid only while the codes still match and then tells the schedule
 * that the poll ended.
 */
#include "marketdata/HQThread.h"

#include "common/CancelToken.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteRequest.h"
#include "service/vurHTTP.h"
#include "settings/QuoteServerChoice.h"

namespace morlix {

namespace {

constexpr int tickMs = 1000;

} // namespace

THQThread::THQThread(int listId, QByteArray codeText, int selectedRow, QuoteServerChoice& servers,
                     quint64 serial, std::shared_ptr<QuoteTextCache> texts)
    : m_listId(listId), m_codeText(std::move(codeText)), m_selectedRow(selectedRow), m_servers(servers),
      m_serial(serial), m_texts(std::move(texts))
{
}

void THQThread::run(CancelToken& cancel)
{
    QuotePollResult result;
    result.ListId = m_listId;
    result.serial = m_serial;
    result.SelectedRow = m_selectedRow;
    result.codeText = m_codeText;
    // Taken once, so the address, the reported server and the later advanceFrom all refer to the
    // same choice even when another poll moves it on meanwhile.
    const QuoteServerChoice::Choice server = m_servers.current();
    result.serverIndex = server.index;
    result.serverUrl = server.url;
    if (!server.url.isEmpty() && !cancel.isCanceled()) {
        TzypHTTP downloader(TransferPolicy::download(), &cancel);
        const QByteArray address = quoteRequestAddress(server.url.toUtf8(), m_codeText);
        const TzypHTTP::TextDownload got = downloader.DownloadToText(QString::fromUtf8(address));
        if (got.ok && !cancel.isCanceled()) {
            Result<QList<QuoteRow>> rows = ProcessQuoteReply(got.text, m_codeText, m_texts.get());
            if (rows) {
                result.ok = true;
                result.rows = std::move(rows.value());
            }
        }
    }
    if (!result.ok)
        m_servers.advanceFrom(server);
    // Reached after a failure or cancellation too, since pollFinished is where the schedule learns
    // that a poll ended.
    deliver(&THQThread::QuotesFetched, result);
}

THQThreadCtrl::THQThreadCtrl(int listId, StringGrid& grid, CodeSource codes, QuoteServerChoice& servers,
                             const Clock& clock, qint64 intervalMs, QObject* parent)
    : QObject(parent), m_listId(listId), m_grid(grid), m_codes(std::move(codes)), m_servers(servers),
      m_schedule(clock, intervalMs, servers.marketAlwaysOpen())
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &THQThreadCtrl::TimerTick);
    StartPoll();
}

THQThreadCtrl::~THQThreadCtrl()
{
    m_timer.stop();
    m_polls.cancelAll();
    // m_polls joins them as it goes; results still queued for this object are dropped with it.
}

void THQThreadCtrl::Start()
{
    m_timer.start();
}

void THQThreadCtrl::TimerTick()
{
    const QuoteSchedule::Decision decision = m_schedule.tick(!m_codes().isEmpty());
    // Cancelling comes first; after StartPoll it would cancel the new poll as well.
    if (decision.cancelRunning)
        m_polls.cancelAll();
    if (decision.startPoll)
        StartPoll();
}

void THQThreadCtrl::StartPoll()
{
    QByteArray codeText = JoinQuoteCodes(m_codes());
    // With no codes to ask for, no job starts and the schedule is not told of one.
    if (codeText.isEmpty())
        return;
    const std::shared_ptr<QuoteGridLink> link = quoteGridLink(m_grid);
    const int selectedRow = link ? link->Tag : m_grid.currentRow();
    auto poll = std::make_unique<THQThread>(m_listId, std::move(codeText), selectedRow, m_servers,
                                            ++m_lastSerial, m_texts);
    // Connected before the job starts, so that even a very quick poll finds its receiver.
    BackgroundJob::deliverTo(poll.get(), &THQThread::QuotesFetched, this, &THQThreadCtrl::pollFinished);
    m_polls.start(std::move(poll));
    m_schedule.pollStarted();
}

void THQThreadCtrl::pollFinished(const QuotePollResult& result)
{
    // A poll of codes the list no longer holds (the looked-up stock changed while it ran) would put
    // another stock's rows into the grid.
    if (result.ok && result.codeText == JoinQuoteCodes(m_codes())) {
        const std::shared_ptr<QuoteGridLink> link = quoteGridLink(m_grid);
        applyQuoteRows(m_grid, result.rows, result.SelectedRow, link ? link->BookGrid.data() : nullptr);
    }
    Q_EMIT PollEnded(result.ok, result.serverIndex, result.serverUrl);
    Q_EMIT WM_QUOTES_DONE(m_listId);
    // When poll 4 has been replaced by poll 5, the late result of 4 passes false here and that of
    // 5 passes true.
    m_schedule.pollEnded(result.serial == m_lastSerial);
}

} // namespace morlix
