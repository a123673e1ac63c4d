#include "marketdata/ChartFeed.h"

#include "common/Clock.h"
#include "common/QueuedHandover.h"
#include "settings/QuoteServerChoice.h"

namespace morlix {

namespace {

// Daily charts kept for stocks shown earlier; beyond it they are fetched again.
constexpr qsizetype keptDayCharts = 64;

} // namespace

ChartFeed::ChartFeed(const Clock& clock, QuoteServerChoice* servers, QObject* parent)
    : QObject(parent), m_clock(clock), m_servers(servers)
{
}

ChartFeed::~ChartFeed()
{
    m_fetches.cancelAll();
}

void ChartFeed::setServers(QuoteServerChoice* servers)
{
    m_servers = servers;
    fetch();
}

void ChartFeed::show(const QString& code, ChartKind kind)
{
    if (code == m_code && kind == m_kind && m_state != State::NoData)
        return;
    if (code != m_code || kind != m_kind) {
        m_fetches.cancelAll();
        m_running = false;
        ++m_serial;
        if (code != m_code)
            m_minute.reset();
        m_code = code;
        m_kind = kind;
    }
    const bool atHand = kind == ChartKind::Minute ? m_minute != nullptr : m_days.contains(code);
    setState(atHand ? State::Drawn : State::Waiting);
    fetch();
}

void ChartFeed::refresh()
{
    fetch();
}

const MinuteChart* ChartFeed::minuteChart() const
{
    return m_state == State::Drawn && m_kind == ChartKind::Minute ? m_minute.get() : nullptr;
}

const DayChart* ChartFeed::dayChart() const
{
    if (m_state != State::Drawn || m_kind != ChartKind::Day)
        return nullptr;
    const auto it = m_days.constFind(m_code);
    return it == m_days.cend() ? nullptr : it->chart.get();
}

void ChartFeed::fetch()
{
    if (m_code.isEmpty() || m_running)
        return;
    const QString url = m_servers ? m_servers->current().url : QString();
    if (url.isEmpty() || m_unserved.contains(url)) {
        if (m_state == State::Waiting)
            setState(State::NoData);
        return;
    }
    if (m_kind == ChartKind::Day) {
        const auto it = m_days.constFind(m_code);
        if (it != m_days.cend() && it->fetched == m_clock.now().date())
            return;
    }
    m_running = true;
    auto job = std::make_unique<TChartThread>(++m_serial, m_code, m_kind, url);
    connect(job.get(), &TChartThread::ChartFetched, this, &ChartFeed::fetched, Qt::QueuedConnection);
    m_fetches.start(std::move(job));
}

void ChartFeed::fetched(const ChartFetchResult& result)
{
    passQueuedHandover();
    if (result.serial != m_serial)
        return;
    m_running = false;
    switch (result.outcome) {
    case ChartFetchResult::Outcome::Drawn:
        if (result.kind == ChartKind::Minute) {
            m_minute = result.minute;
        } else {
            if (m_days.size() >= keptDayCharts)
                m_days.clear();
            m_days.insert(result.code, {m_clock.now().date(), result.day});
        }
        m_state = State::Drawn;
        Q_EMIT changed();
        return;
    case ChartFetchResult::Outcome::NotServed:
        m_unserved.insert(result.serverUrl);
        m_minute.reset();
        m_days.remove(result.code);
        setState(State::NoData);
        return;
    case ChartFetchResult::Outcome::NoBars:
        if (result.kind == ChartKind::Minute)
            m_minute.reset();
        else
            m_days.remove(result.code);
        setState(State::NoData);
        return;
    case ChartFetchResult::Outcome::Failed:
        // A chart already drawn stays until the next poll brings the bars again.
        if (m_state == State::Waiting)
            setState(State::NoData);
        return;
    }
}

void ChartFeed::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT changed();
}

} // namespace morlix
