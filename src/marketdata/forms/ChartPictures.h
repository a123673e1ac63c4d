#pragma once

#include "marketdata/ChartData.h"
#include "protocol/SessionHours.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace morlix {

// The parts every chart lays out in its rectangle: a line of figures at the top, the price pane with
// its scales at both sides, and the volume pane below it.
struct ChartFrame
{
    ChartFrame(const QRect& area, const QFont& textFont);

    QRect info;
    QRect price;
    QRect volume;
    QFont font;
};

// 分时: the price line and the average line against the previous close, the price scale on the left,
// the percent scale on the right, the minutes' volumes below. A day that keeps to the exchange's hours
// fills 240 minutes from 09:30 to 15:00 without the midday break; minutes outside them (a market
// open around the clock) are drawn one after the other on a scale of whole hours.
class MinuteChartPicture
{
public:
    MinuteChartPicture(const MinuteChart& chart, const QRect& area, const QFont& font);

    // The crosshair, when given, stands on the bar nearest to its x and at its y.
    void paint(QPainter& painter, std::optional<QPoint> cursor) const;
    // The bar under x (the nearest one), or -1 when there are none.
    int barAt(int x) const;
    // "10:31  价 10.52  均 10.513  涨幅 0.19%  量 123手" of a bar.
    QString barText(int bar) const;

private:
    int slotOf(const MinuteBar& bar, size_t index) const;
    double xOfSlot(int slot) const;
    int yOfPrice(double price) const;
    double priceAtY(int y) const;

    const MinuteChart& m_chart;
    ChartFrame m_frame;
    bool m_sessionSlots = true;
    int m_slots = sessionSlotCount;
    double m_top = 0.0;
    double m_bottom = 0.0;
    qint64 m_maxVolume = 1;
};

// 日K: candles of the days from `first` on, `count` of them, with the 5-, 10- and 20-day averages of
// the closes and the volumes below.
class DayChartPicture
{
public:
    using Averages = std::array<std::vector<double>, 3>;
    static constexpr std::array<int, 3> averageDays{5, 10, 20};

    // `averages` holds movingAverage of the bars for each of averageDays.
    DayChartPicture(const DayChart& chart, const Averages& averages, int first, int count, const QRect& area,
                    const QFont& font);

    void paint(QPainter& painter, std::optional<QPoint> cursor) const;
    int barAt(int x) const;
    // "2026-12-15  开 10.02  高 10.20  低 9.95  收 10.11  量 23156手" of a bar.
    QString barText(int bar) const;

private:
    double xOfBar(int bar) const;
    int yOfPrice(double price) const;
    double priceAtY(int y) const;

    const DayChart& m_chart;
    const Averages& m_averages;
    int m_first;
    int m_count;
    ChartFrame m_frame;
    double m_top = 0.0;
    double m_bottom = 0.0;
    qint64 m_maxVolume = 1;
};

// Text of a volume in lots ("123手").
QString lotsText(qint64 shares);

} // namespace morlix
