/*
 * Draws two stock charts, one of a day's minutes and one of daily candles, each with a price pane
 * above a volume pane. The constructors do the measuring: ChartFrame divides the area, then the
 * picture finds its price scale and largest volume from the bars. The paint methods only read
 * these results, so a new area, font or set of bars needs a new picture. Painting goes from back
 * to front, with grid, bars, lines and texts first and the crosshair last. The same scale
 * functions place prices on the pane and turn the cursor's height back into a price.
 */
#include "marketdata/forms/ChartPictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace morlix {

namespace {

// The market's colours: red up, green down.
const QColor upColour(214, 32, 32);
const QColor downColour(0, 145, 60);
const QColor flatColour(90, 90, 90);
const QColor gridColour(222, 222, 222);
const QColor textColour(60, 60, 60);
const QColor priceLineColour(24, 64, 196);
const QColor averageLineColour(230, 150, 0);
const QColor crossColour(120, 120, 120);

// The price pane's scale: `top` on its first row of pixels, `bottom` on its last.
int yOnScale(const QRect& pane, double top, double bottom, double price)
{
    // Rows grow downwards while prices grow upwards, hence top - price. On a pane 201 rows high
    // with a scale from 10.10 to 9.90, the price 10.00 lies 100 rows below the top. The scale must
    // not be flat, as its span is the divisor.
    return pane.top() + static_cast<int>(std::lround((top - price) / (top - bottom) * (pane.height() - 1)));
}

double priceOnScale(const QRect& pane, double top, double bottom, int y)
{
    // The inverse of yOnScale, apart from the rounding to whole rows. The lower bound of 1 avoids
    // a division by zero on a pane of one row.
    return top - (y - pane.top()) * (top - bottom) / std::max(1, pane.height() - 1);
}
// Indexed like the averages themselves, so a fourth average would need a fourth colour here.
const std::array<QColor, 3> averageColours{QColor(60, 60, 60), QColor(230, 150, 0), QColor(170, 40, 200)};

constexpr int mostPriceLines = 4; // grid lines above and below the middle line

QColor changeColour(double now, double before)
{
    return now > before ? upColour : now < before ? downColour : flatColour;
}

QString priceText(double price)
{
    return QString::number(price, 'f', 2);
}

QString minuteText(int minute)
{
    // Counts minutes from midnight and pads both parts to two digits: 570 gives 09:30.
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
}

void drawAxisText(QPainter& painter, const QRect& box, Qt::Alignment align, const QString& text,
                  const QColor& colour)
{
    painter.setPen(colour);
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter), text);
}

void drawCrossLines(QPainter& painter, const ChartFrame& frame, int x, int y)
{
    painter.setPen(QPen(crossColour, 1, Qt::DashLine));
    painter.drawLine(x, frame.price.top(), x, frame.volume.bottom());
    // The upright line crosses both panes, but the level one is drawn only inside the price pane,
    // because the volume pane has no price scale.
    if (y >= frame.price.top() && y <= frame.price.bottom())
        painter.drawLine(frame.price.left(), y, frame.price.right(), y);
}

// A label on the price scale at the crosshair's height.
void drawCrossPrice(QPainter& painter, const ChartFrame& frame, int y, const QString& text)
{
    if (y < frame.price.top() || y > frame.price.bottom())
        return;
    const QFontMetrics metrics(frame.font);
    const QRect box(frame.info.left(), y - metrics.height() / 2, frame.price.left() - frame.info.left() - 2,
                    metrics.height());
    painter.fillRect(box, crossColour);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
}

// Grid lines above and below the middle one: as many as leave room for their labels.
int priceLinesOf(const ChartFrame& frame)
{
    // Each step on either side of the middle needs room for one label. With labels 18 pixels high,
    // a pane of 100 pixels gets 100 / 36 = 2 lines on each side, and one of 200 would get 5 but is
    // held to 4.
    const int labelHeight = QFontMetrics(frame.font).height() + 2;
    return std::clamp(frame.price.height() / (2 * labelHeight), 1, mostPriceLines);
}

void drawPanes(QPainter& painter, const ChartFrame& frame)
{
    painter.setPen(gridColour);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the frame is
    // shrunk to stay inside the pane.
    painter.drawRect(frame.price.adjusted(0, 0, -1, -1));
    painter.drawRect(frame.volume.adjusted(0, 0, -1, -1));
}

} // namespace

// Stacks the info line, the price pane, a gap one text line high and the volume pane. With a text
// height of 16 and an area 300 high, the info line takes 20 and the gap 16; of the remaining 264,
// the price pane gets 184 and the volume pane 80.
ChartFrame::ChartFrame(const QRect& area, const QFont& textFont) : font(textFont)
{
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 4;
    // Both axis widths are measured on sample labels in the chart's font, so the panes give way
    // when the font grows.
    const int leftAxis = metrics.horizontalAdvance(QStringLiteral("8888.88")) + 6;
    const int rightAxis = metrics.horizontalAdvance(QStringLiteral("-10.00%")) + 6;
    info = QRect(area.left(), area.top(), area.width(), line);
    const int left = area.left() + leftAxis;
    // The minimum sizes keep the panes usable for drawing in a tiny area, at the price of reaching
    // beyond it.
    const int width = std::max(10, area.width() - leftAxis - rightAxis);
    const int rest = std::max(20, area.height() - line - metrics.height());
    const int priceHeight = rest * 7 / 10;
    // QRect's bottom() is the last row inside the rectangle, so + 1 gives the first row below it.
    price = QRect(left, info.bottom() + 1, width, priceHeight);
    volume = QRect(left, price.bottom() + 1 + metrics.height(), width, rest - priceHeight);
}

QString lotsText(qint64 shares)
{
    // A lot is 100 shares and the rest is dropped: 1250 shares show as 12.
    return QStringLiteral("%1手").arg(shares / 100);
}

MinuteChartPicture::MinuteChartPicture(const MinuteChart& chart, const QRect& area, const QFont& font)
    : m_chart(chart), m_frame(area, font)
{
    // One bar outside the session's minutes switches the whole chart to placing bars by index,
    // since that bar would have no slot. An empty chart counts as a session day and gets the
    // session's time labels.
    m_sessionSlots = std::all_of(chart.bars.begin(), chart.bars.end(),
                                 [](const MinuteBar& bar) { return sessionSlotOf(bar.minute) >= 0; });
    // Minutes one after the other fill whole hours, so that a line just begun is not lost at the left.
    const int hours = (static_cast<int>(chart.bars.size()) + 59) / 60;
    // For bars placed by index, 130 bars make 3 hours and so 180 slots.
    m_slots = m_sessionSlots ? sessionSlotCount : std::max(1, hours) * 60;
    const double base = chart.prevClose;
    // Starts at half a percent of the previous close, so a day without movement still gets a scale
    // of some height.
    double reach = base * 0.005;
    double low = base;
    double high = base;
    for (const MinuteBar& bar : chart.bars) {
        reach = std::max({reach, std::abs(bar.price - base), std::abs(bar.average - base)});
        low = std::min({low, bar.price, bar.average});
        high = std::max({high, bar.price, bar.average});
        m_maxVolume = std::max(m_maxVolume, bar.volume);
    }
    if (base > 0.0) {
        // Equal distances up and down keep the previous close in the middle of the pane. With a
        // close of 10.00 and a largest move of 0.20, the 5% margin gives a scale from 9.79 to
        // 10.21.
        m_top = base + reach * 1.05;
        m_bottom = base - reach * 1.05;
    } else {
        // Without a previous close there is no middle to keep; the margins make sure that top
        // stays above bottom.
        m_top = high + 0.01;
        m_bottom = low - 0.01;
    }
}

int MinuteChartPicture::slotOf(const MinuteBar& bar, size_t index) const
{
    return m_sessionSlots ? sessionSlotOf(bar.minute) : static_cast<int>(index);
}

double MinuteChartPicture::xOfSlot(int slot) const
{
    const QRect& r = m_frame.price;
    // The half slot puts a bar at its slot's centre: with 120 slots over 480 pixels, slot 0 lies 2
    // pixels from the left edge.
    return r.left() + (slot + 0.5) * r.width() / m_slots;
}

int MinuteChartPicture::yOfPrice(double price) const
{
    return yOnScale(m_frame.price, m_top, m_bottom, price);
}

double MinuteChartPicture::priceAtY(int y) const
{
    return priceOnScale(m_frame.price, m_top, m_bottom, y);
}

// Looks at every bar for the nearest centre, because session slots may have gaps where no bar
// exists. An x beside the pane therefore finds the nearest bar, and of two equally near bars the
// earlier one wins. The result is -1 only without bars.
int MinuteChartPicture::barAt(int x) const
{
    if (m_chart.bars.empty())
        return -1;
    int best = 0;
    double distance = 1e18;
    for (size_t i = 0; i < m_chart.bars.size(); ++i) {
        const double d = std::abs(xOfSlot(slotOf(m_chart.bars[i], i)) - x);
        if (d < distance) {
            distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QString MinuteChartPicture::barText(int bar) const
{
    const MinuteBar& b = m_chart.bars.at(static_cast<size_t>(bar));
    // Without a previous close the change is shown as zero, which avoids dividing by it.
    const double change =
        m_chart.prevClose > 0.0 ? (b.price - m_chart.prevClose) * 100.0 / m_chart.prevClose : 0.0;
    return QStringLiteral("%1  价 %2  均 %3  涨幅 %4%  量 %5")
        .arg(minuteText(b.minute), priceText(b.price), QString::number(b.average, 'f', 3),
             QString::number(change, 'f', 2), lotsText(b.volume));
}

void MinuteChartPicture::paint(QPainter& painter, std::optional<QPoint> cursor) const
{
    painter.setFont(m_frame.font);
    const QRect& pane = m_frame.price;
    const double base = m_chart.prevClose;
    const QFontMetrics metrics(m_frame.font);
    // Grid and both scales: the middle line is the previous close.
    const int priceLines = priceLinesOf(m_frame);
    for (int k = -priceLines; k <= priceLines; ++k) {
        // The extra 0.2 draws the outermost lines slightly inside the pane. With 4 lines each way
        // and a scale from 9.79 to 10.21, the highest lies at 10 + 4 * 0.42 / 8.2, about 10.20.
        const double price = (m_top + m_bottom) / 2 + k * (m_top - m_bottom) / (2.0 * priceLines + 0.2);
        const int y = yOfPrice(price);
        painter.setPen(k == 0 ? QPen(crossColour, 1, Qt::DashLine) : QPen(gridColour));
        painter.drawLine(pane.left(), y, pane.right(), y);
        const QColor colour = k > 0 ? upColour : k < 0 ? downColour : textColour;
        const QRect left(m_frame.info.left(), y - metrics.height() / 2, pane.left() - m_frame.info.left() - 3,
                         metrics.height());
        drawAxisText(painter, left, Qt::AlignRight, priceText(price), colour);
        // The percentages refer to the previous close, so the right scale stays blank without one.
        if (base > 0.0) {
            const QRect right(pane.right() + 3, y - metrics.height() / 2,
                              metrics.horizontalAdvance(QStringLiteral("-10.00%")), metrics.height());
            drawAxisText(painter, right, Qt::AlignLeft,
                         QString::number((price - base) * 100.0 / base, 'f', 2) + u'%', colour);
        }
    }
    // Hour marks: 10:30, 11:30/13:00 and 14:00 in a day of the exchange's hours.
    painter.setPen(gridColour);
    for (int slot = 60; slot < m_slots; slot += 60) {
        // Marks lie on a slot's left edge, half a slot before the centre where its bar is drawn.
        const int x = static_cast<int>(pane.left() + slot * pane.width() / static_cast<double>(m_slots));
        painter.drawLine(x, pane.top(), x, m_frame.volume.bottom());
    }
    drawPanes(painter, m_frame);
    painter.setPen(textColour);
    // This strip is the gap that ChartFrame leaves between the two panes.
    const QRect under(pane.left(), m_frame.volume.top() - metrics.height(), pane.width(), metrics.height());
    if (m_sessionSlots) {
        painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("09:30"));
        painter.drawText(under, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("11:30/13:00"));
        painter.drawText(under, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("15:00"));
    } else if (!m_chart.bars.empty()) {
        // Minutes one after the other: the first and the latest are named.
        painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, minuteText(m_chart.bars.front().minute));
        const QString latest = minuteText(m_chart.bars.back().minute);
        const int x = static_cast<int>(xOfSlot(static_cast<int>(m_chart.bars.size()) - 1));
        const int width = metrics.horizontalAdvance(latest);
        // The latest time is named only if its label clears the first one by more than 4 pixels.
        // Near the right edge the label is shifted left to end inside the pane.
        if (x - width / 2 > pane.left() + width + 4)
            painter.drawText(
                QRect(std::min(x - width / 2, pane.right() - width), under.top(), width, under.height()),
                Qt::AlignCenter, latest);
    }

    // Volumes, coloured by the move from the minute before.
    const QRect& vol = m_frame.volume;
    // Leaves a gap of one pixel between bars while slots are wide enough, and never goes below one
    // pixel, so that crowded bars stay visible.
    const double barWidth = std::max(1.0, vol.width() / static_cast<double>(m_slots) - 1.0);
    // The first minute has no minute before it and is coloured against the previous close.
    double before = base;
    for (size_t i = 0; i < m_chart.bars.size(); ++i) {
        const MinuteBar& bar = m_chart.bars[i];
        // The largest volume reaches the pane's height less 2 pixels: in a pane of 80, half that
        // volume gives a bar of 39.
        const int height = static_cast<int>(bar.volume * (vol.height() - 2) / m_maxVolume);
        const double x = xOfSlot(slotOf(bar, i));
        painter.fillRect(QRectF(x - barWidth / 2, vol.bottom() - height, barWidth, height),
                         changeColour(bar.price, before));
        before = bar.price;
    }

    // The lines as polylines of one-pixel pens, which the painter draws without a stroker.
    if (!m_chart.bars.empty()) {
        QPolygonF priceLine;
        QPolygonF averageLine;
        priceLine.reserve(static_cast<qsizetype>(m_chart.bars.size()));
        averageLine.reserve(static_cast<qsizetype>(m_chart.bars.size()));
        for (size_t i = 0; i < m_chart.bars.size(); ++i) {
            const MinuteBar& bar = m_chart.bars[i];
            const double x = xOfSlot(slotOf(bar, i));
            priceLine.append(QPointF(x, yOfPrice(bar.price)));
            averageLine.append(QPointF(x, yOfPrice(bar.average)));
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(averageLineColour, 1));
        painter.drawPolyline(averageLine);
        painter.setPen(QPen(priceLineColour, 1));
        painter.drawPolyline(priceLine);
        // Smoothing is for the sloping lines alone; the crosshair drawn next should stay sharp.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // The figures of the bar under the crosshair, or of the last one.
    const int shown = cursor ? barAt(cursor->x()) : static_cast<int>(m_chart.bars.size()) - 1;
    painter.setPen(textColour);
    painter.drawText(m_frame.info.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     shown >= 0 ? barText(shown) : QStringLiteral("昨收 %1").arg(priceText(base)));
    if (cursor && shown >= 0) {
        const MinuteBar& bar = m_chart.bars[static_cast<size_t>(shown)];
        // The upright line snaps to the bar whose figures are shown, while the level line and its
        // price follow the cursor itself.
        drawCrossLines(painter, m_frame, static_cast<int>(xOfSlot(slotOf(bar, static_cast<size_t>(shown)))),
                       cursor->y());
        drawCrossPrice(painter, m_frame, cursor->y(), priceText(priceAtY(cursor->y())));
    }
}

// Scales the chart to the days from first on, not to the whole history, so the price scale changes
// with the visible window. first must not be negative, and each average needs a value at the index
// of every visible day. A count beyond the last day leaves free slots at the right.
DayChartPicture::DayChartPicture(const DayChart& chart, const Averages& averages, int first, int count,
                                 const QRect& area, const QFont& font)
    : m_chart(chart), m_averages(averages), m_first(first), m_count(std::max(1, count)), m_frame(area, font)
{
    const int last = std::min<int>(first + m_count, static_cast<int>(chart.bars.size()));
    double low = 1e300;
    double high = 0.0;
    for (int i = first; i < last; ++i) {
        const DayBar& bar = chart.bars[static_cast<size_t>(i)];
        low = std::min(low, bar.low);
        high = std::max(high, bar.high);
        for (const std::vector<double>& average : averages) {
            const double value = average.at(static_cast<size_t>(i));
            // Values of zero or less count as no average, here and in paint; taking them in would
            // pull the scale down to zero.
            if (value > 0.0) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        m_maxVolume = std::max(m_maxVolume, bar.volume);
    }
    // No visible bar has a positive price, so low may still hold its huge starting value; a plain
    // scale from 0 to 1 replaces both.
    if (high <= 0.0) {
        low = 0.0;
        high = 1.0;
    }
    // Prices from 10.00 to 12.00 get a margin of 0.10 and a scale from 9.90 to 12.10. The minimum
    // of 0.01 keeps a flat range from giving a scale without height.
    const double pad = std::max((high - low) * 0.05, 0.01);
    m_top = high + pad;
    m_bottom = std::max(0.0, low - pad);
}

double DayChartPicture::xOfBar(int bar) const
{
    const QRect& r = m_frame.price;
    // bar is an index into the whole chart, so m_first is taken off. With 60 days over 600 pixels,
    // the first visible day is centred 5 pixels from the left edge.
    return r.left() + (bar - m_first + 0.5) * r.width() / m_count;
}

int DayChartPicture::yOfPrice(double price) const
{
    return yOnScale(m_frame.price, m_top, m_bottom, price);
}

double DayChartPicture::priceAtY(int y) const
{
    return priceOnScale(m_frame.price, m_top, m_bottom, y);
}

int DayChartPicture::barAt(int x) const
{
    const int last = std::min<int>(m_first + m_count, static_cast<int>(m_chart.bars.size())) - 1;
    if (last < m_first)
        return -1;
    const QRect& r = m_frame.price;
    // Days are evenly spaced, so the slot is computed rather than searched. With 60 days over 600
    // pixels, an x 25 pixels into the pane gives 2.5 and so the third visible day. The clamp sends
    // free slots at the right to the last day.
    const int bar =
        m_first + static_cast<int>(std::floor((x - r.left()) * m_count / std::max(1.0, double(r.width()))));
    return std::clamp(bar, m_first, last);
}

QString DayChartPicture::barText(int bar) const
{
    const DayBar& b = m_chart.bars.at(static_cast<size_t>(bar));
    return QStringLiteral("%1  开 %2  高 %3  低 %4  收 %5  量 %6")
        .arg(b.day.toString(Qt::ISODate), priceText(b.open), priceText(b.high), priceText(b.low),
             priceText(b.close), lotsText(b.volume));
}

void DayChartPicture::paint(QPainter& painter, std::optional<QPoint> cursor) const
{
    painter.setFont(m_frame.font);
    const QRect& pane = m_frame.price;
    const QFontMetrics metrics(m_frame.font);
    const int priceLines = priceLinesOf(m_frame);
    for (int k = 0; k <= 2 * priceLines; ++k) {
        // The lines divide the scale evenly from its bottom to its top edge. With 2 lines per half
        // and a scale from 9.90 to 12.10, five lines stand 0.55 apart.
        const double price = m_bottom + k * (m_top - m_bottom) / (2 * priceLines);
        const int y = yOfPrice(price);
        painter.setPen(gridColour);
        painter.drawLine(pane.left(), y, pane.right(), y);
        const QRect left(m_frame.info.left(), y - metrics.height() / 2, pane.left() - m_frame.info.left() - 3,
                         metrics.height());
        drawAxisText(painter, left, Qt::AlignRight, priceText(price), textColour);
    }
    drawPanes(painter, m_frame);

    const int last = std::min<int>(m_first + m_count, static_cast<int>(m_chart.bars.size()));
    const double slot = pane.width() / static_cast<double>(m_count);
    // The candle takes 70% of its slot and leaves the rest as a gap, but keeps at least one pixel
    // when many days are shown.
    const double body = std::max(1.0, slot * 0.7);
    const QRect& vol = m_frame.volume;
    for (int i = m_first; i < last; ++i) {
        const DayBar& bar = m_chart.bars[static_cast<size_t>(i)];
        // A day that closes where it opened counts as up.
        const bool up = bar.close >= bar.open;
        const QColor colour = up ? upColour : downColour;
        const double x = xOfBar(i);
        const int high = yOfPrice(bar.high);
        const int low = yOfPrice(bar.low);
        const int open = yOfPrice(bar.open);
        const int close = yOfPrice(bar.close);
        painter.setPen(colour);
        // Rounded in the same way as the crosshair below, so that its upright line falls exactly
        // on the wick.
        const int centre = static_cast<int>(std::lround(x));
        painter.drawLine(centre, high, centre, low);
        // Rows grow downwards, so the smaller y is the upper edge. A day with equal open and close
        // still gets a body one pixel high.
        const QRectF candle(x - body / 2, std::min(open, close), body, std::max(1, std::abs(open - close)));
        // Up days hollow, down days filled, as the market's programs draw them.
        if (up && body >= 3.0) {
            // The wick is already drawn, and the white fill hides the part inside the body. Bodies
            // under 3 pixels have no room for a hollow middle and are filled instead.
            painter.fillRect(candle, Qt::white);
            painter.drawRect(candle.adjusted(0, 0, -1, 0));
        } else {
            painter.fillRect(candle, colour);
        }
        const int height = static_cast<int>(bar.volume * (vol.height() - 2) / m_maxVolume);
        painter.fillRect(QRectF(x - body / 2, vol.bottom() - height, body, height), colour);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    for (size_t a = 0; a < m_averages.size(); ++a) {
        QPainterPath line;
        bool started = false;
        for (int i = m_first; i < last; ++i) {
            const double value = m_averages[a][static_cast<size_t>(i)];
            // The line begins at the first visible day that has an average. A day without one
            // further on is bridged by a straight piece.
            if (value <= 0.0)
                continue;
            const QPointF p(xOfBar(i), yOfPrice(value));
            if (started) {
                line.lineTo(p);
            } else {
                line.moveTo(p);
                started = true;
            }
        }
        painter.setPen(QPen(averageColours[a], 1));
        painter.drawPath(line);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Without a cursor the last visible day is shown, which need not be the chart's latest.
    const int shown = cursor ? barAt(cursor->x()) : last - 1;
    QString info = shown >= 0 ? barText(shown) : QString();
    painter.setPen(textColour);
    const QRect infoBox = m_frame.info.adjusted(4, 0, -4, 0);
    painter.drawText(infoBox, Qt::AlignLeft | Qt::AlignVCenter, info);
    // The averages of the same day, each in its line's colour, under the scale of the volume pane.
    if (shown >= 0) {
        int x = vol.left();
        const int y = vol.top() - metrics.height();
        for (size_t a = 0; a < m_averages.size(); ++a) {
            const double value = m_averages[a][static_cast<size_t>(shown)];
            const QString text = QStringLiteral("MA%1 %2  ")
                                     .arg(averageDays[a])
                                     .arg(value > 0.0 ? priceText(value) : QStringLiteral("-"));
            painter.setPen(averageColours[a]);
            painter.drawText(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            // Moves on by the width of the text just drawn, whose trailing blanks separate it from
            // the next average.
            x += metrics.horizontalAdvance(text);
        }
    }
    if (cursor && shown >= 0) {
        drawCrossLines(painter, m_frame, static_cast<int>(std::lround(xOfBar(shown))), cursor->y());
        drawCrossPrice(painter, m_frame, cursor->y(), priceText(priceAtY(cursor->y())));
    }
}

} // namespace morlix
