#pragma once

#include "common/BackgroundJob.h"
#include "common/WorkerThreads.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteSchedule.h"
#include "marketdata/QuoteTextCache.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace morlix {

class Clock;
class QuoteServerChoice;
class StringGrid;

// What one quote poll brings back to the user-interface thread.
struct QuotePollResult
{
    int ListId = 0;
    // Which poll of its controller this was, so that a poll cancelled and replaced is told apart.
    quint64 serial = 0;
    // The quote grid's selected row when the poll began: the row whose book is shown.
    int SelectedRow = 1;
    // The quote codes asked for.
    QByteArray codeText;
    bool ok = false;
    QList<QuoteRow> rows;
    // The quote server that answered or failed.
    int serverIndex = 0;
    QString serverUrl;
};

// One quote poll: fetches the quotes of one list from the quote server in use, turns the reply into
// rows on its own thread and hands them over by QuotesFetched. A failed or cancelled poll moves the
// quote server choice on by one (unless another poll has moved it since) and hands over a result that
// is not ok; the grid is never touched here.
class THQThread final : public BackgroundJob
{
    Q_OBJECT

public:
    // `servers` must outlive the job; it guards itself. `texts`, when given, are the list's texts
    // kept from its earlier polls.
    THQThread(int listId, QByteArray codeText, int selectedRow, QuoteServerChoice& servers,
              quint64 serial = 0, std::shared_ptr<QuoteTextCache> texts = nullptr);
    Q_DISABLE_COPY_MOVE(THQThread)

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted once on the job's thread as its last act; connect queued.
    void QuotesFetched(const morlix::QuotePollResult& result);

private:
    const int m_listId;
    const QByteArray m_codeText;
    const int m_selectedRow;
    QuoteServerChoice& m_servers;
    const quint64 m_serial;
    const std::shared_ptr<QuoteTextCache> m_texts;
};

// The schedule of one polled list. Its timer ticks every second on the user-interface thread; each due
// tick runs a fresh THQThread, whose rows it applies to the grid on that thread before it emits
// WM_QUOTES_DONE. Destroying it stops the timer, cancels and joins the running polls, and emits
// nothing afterwards.
class THQThreadCtrl final : public QObject
{
    Q_OBJECT

public:
    // The code list is read at every tick: item 0 is a header, items 1 onward are stock codes.
    using CodeSource = std::function<QStringList()>;

    // Starts the first poll at once; the timer waits for Start. `grid` (set up with SetupQuoteGrid),
    // `servers` and `clock` must outlive the controller. The schedule follows the trading hours
    // unless `servers` says their market is always open.
    THQThreadCtrl(int listId, StringGrid& grid, CodeSource codes, QuoteServerChoice& servers,
                  const Clock& clock, qint64 intervalMs, QObject* parent = nullptr);
    ~THQThreadCtrl() override;
    Q_DISABLE_COPY_MOVE(THQThreadCtrl)

    void Start();
    // One tick of the schedule; the timer calls it every second.
    void TimerTick();
    void setInterval(qint64 intervalMs) { m_schedule.setInterval(intervalMs); }

    int ListId() const { return m_listId; }
    const QuoteSchedule& schedule() const { return m_schedule; }

Q_SIGNALS:
    // After a poll ended (applied or failed), on the user-interface thread.
    void WM_QUOTES_DONE(int listId);
    // Which server answered or failed, for whoever shows the polls' state; emitted before WM_QUOTES_DONE.
    void PollEnded(bool ok, int serverIndex, const QString& serverUrl);

private:
    void StartPoll();
    void pollFinished(const QuotePollResult& result);

    const int m_listId;
    StringGrid& m_grid;
    const CodeSource m_codes;
    QuoteServerChoice& m_servers;
    QuoteSchedule m_schedule;
    QTimer m_timer;
    quint64 m_lastSerial = 0;
    const std::shared_ptr<QuoteTextCache> m_texts = std::make_shared<QuoteTextCache>();
    // Declared last: its destructor cancels and joins the polls before anything above goes.
    WorkerThreads m_polls;
};

} // namespace morlix
