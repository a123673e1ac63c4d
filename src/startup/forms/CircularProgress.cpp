/*
 * Paints a ring with a brighter arc that a timer moves round. Showing, hiding and enabling or
 * disabling the widget all lead to updateTimer, which decides from the current state whether the
 * timer runs.
 */
#include "startup/forms/CircularProgress.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace morlix {

namespace {
// A turn takes 360 / 30 = 12 steps of 60 ms, or 720 ms.
constexpr int StepMs = 60;
constexpr int StepDegrees = 30;
} // namespace

CircularProgress::CircularProgress(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(StepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + StepDegrees) % 360;
        update();
    });
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    // The pen is centred on the outline, so the ring is inset by half its width to stay inside the
    // widget. For 28 by 28 pixels the pen is 3, and the ring starts at 1.5 and measures 25.
    const int pen = qMax(2, side / 8);
    const QRectF ring(pen / 2.0 + (width() - side) / 2.0, pen / 2.0 + (height() - side) / 2.0, side - pen,
                      side - pen);
    painter.setPen(QPen(QColor(0xD0, 0xD8, 0xE8), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(0x1E, 0x5B, 0xC6), pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and grow counter-clockwise; the minus sign makes the
    // 100 degree arc turn clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void CircularProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void CircularProgress::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateTimer();
}

void CircularProgress::updateTimer()
{
    if (isVisible() && isEnabled())
        m_timer.start();
    else
        m_timer.stop();
}

} // namespace morlix
