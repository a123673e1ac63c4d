#pragma once

#include "common/Platform.h"
#include "tracking/TrackLists.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace morlix {

class StringGridTableModel;
class TrackAlertWindow;

// The tracking window: the followed experts on the left, the orders pushed for them on the right
// above a hidden log, an alert with sound for each new order. It can stand alone or be embedded as
// a child of the main window. The tracking connection feeds it through the public operations.
class TFormTrack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormTrack)

public:
    TFormTrack(TrackShare share, const Platform& platform, QWidget* parent = nullptr);
    ~TFormTrack() override;

    void LoadExpertList(const QByteArray& expertListText);
    void HandleOrderRecord(const TrackOrderRecord& record);
    // One line of the connection's log.
    void AppendTrackLog(const QString& line);
    quint8 TrackStatus() const { return m_lists.TrackStatus(); }
    // A refusal (status 1 to 3) also puts its reason on the status line, where it stays.
    void setTrackStatus(quint8 status);
    // The link stands or went down; shown on the status line unless the account was refused.
    void setLinkState(bool connected);
    // The link is down and will be tried again after `pauseMs`.
    void setRetryPending(int pauseMs);
    const TrackLists& lists() const { return m_lists; }

    QWidget* Panel2;
    QWidget* Panel3;
    QPushButton* btnRefresh;
    QPushButton* btnHistory;
    QTableView* GridMaster;
    QSplitter* Splitter1;
    QWidget* Panel1;
    QTableView* GridEntrust;
    QPlainTextEdit* MemoLog;
    QLabel* StatusLine;
    TrackAlertWindow* AlertWindow;

Q_SIGNALS:
    // WM_TRACK_REFRESH: connect, or ask for the order data again.
    void trackRefreshRequested();
    // The user clicked an alert or double-clicked an order row: the trade it suggests, for review.
    void tradeOffered(bool sell, const QString& code, const QString& priceText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnRefreshClick();
    void btnHistoryClick();
    void GridMasterClickCell(const QModelIndex& index);
    void GridEntrustDblClick(const QModelIndex& index);
    void offer(const TradeOffer& trade);
    void MemoLogChange();

    const Platform m_platform;
    TrackLists m_lists;
    StringGridTableModel* m_masterModel;
    StringGridTableModel* m_entrustModel;
};

} // namespace morlix
