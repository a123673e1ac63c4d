/*
 * Shows trade alerts one at a time in a small window that fades in and hides itself after a while.
 * Each message has an optional trade at the same index of a second list, so both lists are always
 * changed together and m_current serves for both. A new message goes to the front, is drawn by
 * showCurrent and brought up by popUp, which drives the fade and hide timers. Hiding the window
 * leaves the messages in place; they still count when the next one arrives.
 */
#include "tracking/forms/TrackAlertWindow.h"

#include "tracking/forms/MiniHtmlDelegate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace morlix {

TrackAlertWindow::TrackAlertWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // An alert that comes up while the user is typing elsewhere must not take the keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(300, 120);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);

    lbMessage = new QLabel(this);
    lbMessage->setTextFormat(Qt::RichText);
    lbMessage->setWordWrap(true);
    lbMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbPosition = new QLabel(this);
    btnDelete = new QToolButton(this);
    btnDelete->setText(QStringLiteral("×"));
    btnDelete->setToolTip(QStringLiteral("删除"));
    btnClose = new QToolButton(this);
    btnClose->setText(QStringLiteral("—"));
    btnClose->setToolTip(QStringLiteral("关闭"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbPosition);
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(lbMessage, 1);
    layout->addLayout(buttons);

    m_fade.setInterval(FadeStepMs);
    connect(&m_fade, &QTimer::timeout, this, &TrackAlertWindow::fadeStep);
    m_hide.setSingleShot(true);
    m_hide.setInterval(ShowMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
    connect(btnDelete, &QToolButton::clicked, this, &TrackAlertWindow::deleteCurrent);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::hide);
    // QLabel has no clicked signal, so clicks on the message are caught in eventFilter.
    lbMessage->installEventFilter(this);
    lbMessage->setCursor(Qt::PointingHandCursor);
}

bool TrackAlertWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A message without a trade lets the click pass on unhandled.
    if (watched == lbMessage && event->type() == QEvent::MouseButtonRelease && !m_offers.isEmpty() &&
        m_offers.at(m_current)) {
        Q_EMIT offerClicked(*m_offers.at(m_current));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TrackAlertWindow::addMessage(const QStringList& lines, std::optional<TradeOffer> offer)
{
    m_messages.prepend(lines.join(QString()));
    m_offers.prepend(std::move(offer));
    m_current = 0;
    showCurrent();
    popUp();
}

void TrackAlertWindow::removeAllMessages()
{
    m_messages.clear();
    m_offers.clear();
    m_current = 0;
    showCurrent();
    hide();
}

QString TrackAlertWindow::currentMessage() const
{
    return m_messages.isEmpty() ? QString() : m_messages.at(m_current);
}

void TrackAlertWindow::showCurrent()
{
    lbMessage->setText(qtRichText(currentMessage()));
    lbPosition->setText(m_messages.isEmpty() ? QString()
                                             : QString::asprintf("%d of %d", m_current + 1, messageCount()));
}

void TrackAlertWindow::popUp()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1: with a right edge
        // of 1919 and a width of 300 the window starts at 1620 and ends at 1919.
        move(area.right() - width() + 1, area.bottom() - height() + 1);
    }
    // A window already on screen keeps its opacity, so a second message does not make it flicker
    // through a new fade.
    if (!isVisible()) {
        m_alpha = 0;
        setWindowOpacity(0.0);
        show();
        m_fade.start();
    }
    // Starting a running timer begins it anew, so each message gets the full display time.
    m_hide.start();
}

void TrackAlertWindow::fadeStep()
{
    // From 0 the final value is reached after 22 steps, about 660 ms, at an opacity of 220 / 255,
    // roughly 0.86.
    m_alpha = std::min(m_alpha + FadeStep, FinalAlpha);
    setWindowOpacity(m_alpha / 255.0);
    if (m_alpha >= FinalAlpha) {
        m_fade.stop();
    }
}

void TrackAlertWindow::deleteCurrent()
{
    if (m_messages.isEmpty()) {
        return;
    }
    m_messages.removeAt(m_current);
    m_offers.removeAt(m_current);
    // After the last message is deleted the count minus one is -1; the inner max holds the index
    // at 0, where the next message will be.
    m_current = std::min(m_current, std::max(0, messageCount() - 1));
    showCurrent();
    if (m_messages.isEmpty()) {
        hide();
    }
}

} // namespace morlix
