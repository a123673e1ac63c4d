#pragma once

#include "tracking/TrackLists.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace morlix {

// The alert pop-up of the tracking window: always on top at the bottom right of the screen, 300 by
// 120, fading in to alpha 220 in steps of 10 every 30 ms, hidden again 5 s after it was shown. The
// newest message comes first; messages stay until the user deletes them or the lists are refreshed.
class TrackAlertWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackAlertWindow)

public:
    static constexpr int ShowMs = 5000;
    static constexpr int FadeStepMs = 30;
    static constexpr int FadeStep = 10;
    static constexpr int FinalAlpha = 220;

    explicit TrackAlertWindow(QWidget* parent = nullptr);

    // Puts the message (lines of mini-HTML) first and shows the window; a click on the message
    // offers its trade, when it has one.
    void addMessage(const QStringList& lines, std::optional<TradeOffer> offer = std::nullopt);
    void removeAllMessages();
    int messageCount() const { return static_cast<int>(m_messages.size()); }
    // The message shown now, as mini-HTML; empty when there is none.
    QString currentMessage() const;

    QLabel* lbMessage;
    QLabel* lbPosition;
    QToolButton* btnDelete;
    QToolButton* btnClose;

Q_SIGNALS:
    void offerClicked(const morlix::TradeOffer& offer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popUp();
    void fadeStep();
    void deleteCurrent();
    void showCurrent();

    QStringList m_messages;
    QList<std::optional<TradeOffer>> m_offers;
    int m_current = 0;
    int m_alpha = 0;
    QTimer m_fade;
    QTimer m_hide;
};

} // namespace morlix
