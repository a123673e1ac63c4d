#pragma once

#include "common/WorkerThreads.h"
#include "marketdata/ChartData.h"
#include "marketdata/ChartThread.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace morlix {

class Clock;
class QuoteServerChoice;

// The bars of the stock a chart shows, fetched from the quote server in use on worker threads: the
// minute bars whenever a quote poll ends, the daily bars once per stock and day. A quote server
// that answers with something other than a chart is not asked again; the charts then stay empty and
// the quotes go on as before. A late answer about another stock or chart is dropped.
class ChartFeed final : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Waiting, // asked, nothing to draw yet
        Drawn,
        NoData, // "暂无走势数据"
    };

    // `clock` must outlive the feed; so must `servers` (null while there is no quote server).
    ChartFeed(const Clock& clock, QuoteServerChoice* servers, QObject* parent = nullptr);
    ~ChartFeed() override;
    Q_DISABLE_COPY_MOVE(ChartFeed)

    void setServers(QuoteServerChoice* servers);

    // Shows `code` (six digits; empty for none) as `kind`, fetching what is not at hand.
    void show(const QString& code, ChartKind kind);
    // A quote poll ended: the minute bars again, the daily bars when the day has turned.
    void refresh();

    const QString& code() const { return m_code; }
    ChartKind kind() const { return m_kind; }
    State state() const { return m_state; }
    // The shown chart's bars while the state is Drawn, else null.
    const MinuteChart* minuteChart() const;
    const DayChart* dayChart() const;

Q_SIGNALS:
    // What there is to draw has changed.
    void changed();

private:
    struct DayEntry
    {
        QDate fetched;
        std::shared_ptr<const DayChart> chart;
    };

    void fetch();
    void fetched(const ChartFetchResult& result);
    void setState(State state);

    const Clock& m_clock;
    QuoteServerChoice* m_servers;
    QString m_code;
    ChartKind m_kind = ChartKind::Minute;
    State m_state = State::NoData;
    std::shared_ptr<const MinuteChart> m_minute;
    QHash<QString, DayEntry> m_days;
    // Quote servers that answered with something other than a chart.
    QSet<QString> m_unserved;
    quint64 m_serial = 0;
    bool m_running = false;
    // Declared last: its destructor cancels and joins the fetches before anything above goes.
    WorkerThreads m_fetches;
};

} // namespace morlix
