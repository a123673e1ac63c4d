#pragma once

#include "marketdata/ChartFeed.h"
#include "marketdata/forms/ChartPictures.h"

#include <QWidget>

#include <optional>

class QTabBar;

namespace morlix {

class Clock;
class QuoteServerChoice;

// The chart beside a quote page's book: 分时 and 日K of the selected stock, drawn by hand. A crosshair
// follows the mouse and shows the bar's time, prices and volume; on 日K the left and right arrows move
// the candles by a day, the up and down arrows and the mouse wheel zoom in and out. Without bars it
// says "暂无走势数据".
class StockChartView final : public QWidget
{
    Q_OBJECT

public:
    // The tabs of the two charts, in order.
    static constexpr int minuteTab = 0;
    static constexpr int dayTab = 1;
    // Days in view at first, and the bounds of zooming.
    static constexpr int shownDays = 60;
    static constexpr int fewestDays = 10;

    // `clock` must outlive the view; so must `servers` (null while there is none).
    StockChartView(const Clock& clock, QuoteServerChoice* servers, QWidget* parent = nullptr);
    ~StockChartView() override;
    Q_DISABLE_COPY_MOVE(StockChartView)

    // Shows `code` (six digits).
    void showStock(const QString& code);
    // A quote poll ended.
    void refresh() { m_feed.refresh(); }
    void setServers(QuoteServerChoice* servers) { m_feed.setServers(servers); }
    void showKind(ChartKind kind);

    const ChartFeed& feed() const { return m_feed; }
    // The figures the top line shows now: the bar under the crosshair, or the latest; empty without bars.
    QString figuresText() const;
    // The day candles in view: the first one's index and how many.
    int firstShownDay() const;
    int shownDayCount() const { return m_dayCount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRect chartArea() const;
    void feedChanged();
    void moveDays(int days);
    void zoomDays(bool in);
    int dayBarCount() const;

    ChartFeed m_feed;
    QTabBar* m_tabs;
    std::optional<QPoint> m_cursor;
    // Averages of the daily chart shown, made whenever the feed changes.
    DayChartPicture::Averages m_averages;
    int m_dayCount = shownDays;
    // One past the last candle in view; -1 follows the latest day.
    int m_dayEnd = -1;
};

} // namespace morlix
