/*
 * Draws a stock's minute line or daily candles and turns mouse, wheel and keys into a crosshair,
 * scrolling and zooming. The feed holds the charts: its changed signal remakes the averages and
 * repaints, and painting builds a short-lived picture from the feed's current chart. The daily
 * window is kept as m_dayEnd and m_dayCount; firstShownDay derives its start afresh, so new bars
 * need no adjustment of the window.
 */
#include "marketdata/forms/StockChartView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>

namespace morlix {

StockChartView::StockChartView(const Clock& clock, QuoteServerChoice* servers, QWidget* parent)
    : QWidget(parent), m_feed(clock, servers), m_tabs(new QTabBar(this))
{
    // Both tabs are added before currentChanged is connected, because QTabBar makes the first tab
    // current on insertion and would otherwise call showKind during construction.
    m_tabs->addTab(QStringLiteral("分时"));
    m_tabs->addTab(QStringLiteral("日K"));
    m_tabs->setDrawBase(false);
    // The tab bar takes no focus, so the arrow keys reach keyPressEvent here instead of switching
    // tabs.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int tab) { showKind(tab == dayTab ? ChartKind::Day : ChartKind::Minute); });
    connect(&m_feed, &ChartFeed::changed, this, &StockChartView::feedChanged);
}

StockChartView::~StockChartView() = default;

QSize StockChartView::sizeHint() const
{
    return {420, 300};
}

QSize StockChartView::minimumSizeHint() const
{
    return {260, 160};
}

void StockChartView::showStock(const QString& code)
{
    // Asking again for the stock already shown keeps the scroll position and zoom; another code
    // goes back to the latest 60 days.
    if (code != m_feed.code()) {
        m_dayEnd = -1;
        m_dayCount = shownDays;
    }
    m_feed.show(code, m_feed.kind());
    update();
}

void StockChartView::showKind(ChartKind kind)
{
    const int tab = kind == ChartKind::Day ? dayTab : minuteTab;
    // setCurrentIndex emits at once and the nested call finds the tab already current, so the feed
    // is asked once, by the inner call.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab); // comes back here through currentChanged
    else
        m_feed.show(m_feed.code(), kind);
    update();
}

void StockChartView::feedChanged()
{
    // The averages must match the bars they are drawn with. Under a minute chart the old ones
    // stay, but they are read just where a day chart is present.
    if (const DayChart* day = m_feed.dayChart()) {
        for (size_t a = 0; a < m_averages.size(); ++a)
            m_averages[a] = movingAverage(day->bars, DayChartPicture::averageDays[a]);
    }
    update();
}

QRect StockChartView::chartArea() const
{
    return rect().adjusted(0, m_tabs->sizeHint().height(), 0, 0);
}

int StockChartView::dayBarCount() const
{
    const DayChart* chart = m_feed.dayChart();
    return chart ? static_cast<int>(chart->bars.size()) : 0;
}

int StockChartView::firstShownDay() const
{
    const int bars = dayBarCount();
    // The minimum covers a chart that has become shorter than the stored end. With 100 bars, end
    // -1 and 60 days in view, the first index is 40; with 30 bars it is 0.
    const int end = m_dayEnd < 0 ? bars : std::min(m_dayEnd, bars);
    return std::max(0, end - m_dayCount);
}

QString StockChartView::figuresText() const
{
    const QRect area = chartArea();
    const std::optional<QPoint> cursor = m_cursor;
    if (const MinuteChart* minute = m_feed.minuteChart()) {
        const MinuteChartPicture picture(*minute, area, font());
        // An empty chart gives -1 here, which becomes an empty text below.
        const int bar = cursor ? picture.barAt(cursor->x()) : static_cast<int>(minute->bars.size()) - 1;
        return bar >= 0 ? picture.barText(bar) : QString();
    }
    if (const DayChart* day = m_feed.dayChart()) {
        if (day->bars.empty())
            return QString();
        const DayChartPicture picture(*day, m_averages, firstShownDay(), m_dayCount, area, font());
        // Without a cursor this is the last candle in view, which after scrolling back is not the
        // newest day.
        const int last = std::min<int>(firstShownDay() + m_dayCount, static_cast<int>(day->bars.size())) - 1;
        return picture.barText(cursor ? picture.barAt(cursor->x()) : last);
    }
    return QString();
}

void StockChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = chartArea();
    if (const MinuteChart* minute = m_feed.minuteChart()) {
        MinuteChartPicture(*minute, area, font()).paint(painter, m_cursor);
        return;
    }
    if (const DayChart* day = m_feed.dayChart(); day && !day->bars.empty()) {
        DayChartPicture(*day, m_averages, firstShownDay(), m_dayCount, area, font()).paint(painter, m_cursor);
        return;
    }
    // A day chart that gets here has no bars. In other states without a chart the area stays
    // white.
    if (m_feed.state() == ChartFeed::State::NoData || m_feed.dayChart()) {
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("暂无走势数据"));
    }
}

void StockChartView::mouseMoveEvent(QMouseEvent* event)
{
    m_cursor = chartArea().contains(event->position().toPoint()) ? std::optional(event->position().toPoint())
                                                                 : std::nullopt;
    update();
}

void StockChartView::leaveEvent(QEvent*)
{
    m_cursor.reset();
    update();
}

void StockChartView::moveDays(int days)
{
    const int bars = dayBarCount();
    if (bars == 0)
        return;
    // The lower bound keeps a full window at the oldest end and never exceeds the upper one, as
    // std::clamp requires. With 100 bars and 60 in view, one step left from the latest gives end
    // 99; one step right gives 100, stored as -1 so that the view follows new days again.
    const int end = std::clamp((m_dayEnd < 0 ? bars : m_dayEnd) + days, std::min(m_dayCount, bars), bars);
    m_dayEnd = end == bars ? -1 : end;
    update();
}

void StockChartView::zoomDays(bool in)
{
    const int bars = dayBarCount();
    if (bars == 0)
        return;
    const int count = in ? m_dayCount * 2 / 3 : m_dayCount * 3 / 2;
    // Zooming in from 60 goes 40, 26, 17, 11, then stops at 10. The inner maximum keeps the bounds
    // in order when there are fewer than 10 bars.
    m_dayCount = std::clamp(count, fewestDays, std::max(fewestDays, bars));
    update();
}

void StockChartView::keyPressEvent(QKeyEvent* event)
{
    if (m_feed.kind() != ChartKind::Day) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveDays(-1);
        return;
    case Qt::Key_Right:
        moveDays(1);
        return;
    case Qt::Key_Up:
        zoomDays(true);
        return;
    case Qt::Key_Down:
        zoomDays(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StockChartView::wheelEvent(QWheelEvent* event)
{
    // A purely sideways wheel movement has no vertical delta and must not count as zooming out.
    if (m_feed.kind() != ChartKind::Day || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    zoomDays(event->angleDelta().y() > 0);
    event->accept();
}

} // namespace morlix
