/*
 * Builds the tracking window and passes events between its widgets, the TrackLists logic and the
 * rest of the program. Pushed orders go to m_lists, which keeps the grid contents and decides
 * whether an alert is due; the form then scrolls and pops the alert up. User actions take the
 * other way: a click asks m_lists for an outcome, and the form shows its message, opens its
 * address or emits a signal. The status line follows the track status first and the link state
 * second, so a refusal is not overwritten by reconnect attempts.
 */
#include "tracking/forms/TrackUnit.h"

#include "common/forms/GridColumnWidth.h"
#include "common/forms/StringGridTableModel.h"
#include "tracking/forms/MiniHtmlDelegate.h"
#include "tracking/forms/TrackAlertWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace morlix {

namespace {

// The log holds at most this many lines; the line past it empties it.
constexpr int MaxLogLines = 200;

QTableView* makeGrid(QWidget* parent, QAbstractItemModel* model, const QList<int>& widths)
{
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int column = 0; column < widths.size(); ++column) {
        grid->setColumnWidth(column, widths[column]);
        // A width of 0 marks a column that the model holds but the user does not see.
        grid->setColumnHidden(column, widths[column] == 0);
    }
    return grid;
}

} // namespace

TFormTrack::TFormTrack(TrackShare share, const Platform& platform, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_lists(share, platform.sounds, platform.clock)
{
    resize(737, 504);
    // Both models work on grids that live in m_lists and take the first grid row as the header. A
    // view row is therefore not a grid row, and the click handlers convert it with gridRow.
    m_masterModel =
        new StringGridTableModel(m_lists.GridMaster, StringGridTableModel::HeaderRow::FromFirstRow, this);
    m_entrustModel =
        new StringGridTableModel(m_lists.GridEntrust, StringGridTableModel::HeaderRow::FromFirstRow, this);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Panel2 = new QWidget(Splitter1);
    Panel3 = new QWidget(Panel2);
    Panel3->setFixedHeight(25);
    btnRefresh = new QPushButton(QStringLiteral("刷新"), Panel3);
    btnRefresh->setFixedWidth(73);
    btnHistory = new QPushButton(QStringLiteral("历史纪录"), Panel3);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnHistory, 1);
    GridMaster = makeGrid(Panel2, m_masterModel, {45, 100, 45, 0, 0});
    // A view does not take ownership of its delegate, so the grid is also made its parent and
    // deletes it.
    GridMaster->setItemDelegate(new AlignedColumnsDelegate({2, 3, 4}, GridMaster));
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(Panel3);
    left->addWidget(GridMaster, 1);

    Panel1 = new QWidget(Splitter1);
    GridEntrust = makeGrid(Panel1, m_entrustModel, {20, 45, 150, 60, 60, 60, 60, 60, 60, 120, 60});
    // The date column's width is worked out again from a sample of full length, so that a whole
    // date and time fits the font in use.
    GridEntrust->setColumnWidth(9, columnWidthFor(*GridEntrust, 120, QStringLiteral("2088.88.88 88:88:88")));
    GridEntrust->setItemDelegate(new MiniHtmlDelegate({5, 6, 7}, GridEntrust));
    MemoLog = new QPlainTextEdit(Panel1);
    MemoLog->setReadOnly(true);
    MemoLog->setFixedHeight(216);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->hide();
    auto* right = new QVBoxLayout(Panel1);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(GridEntrust, 1);
    right->addWidget(MemoLog);

    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel1);
    // The two widths add up to the form's initial 737.
    Splitter1->setSizes({217, 520});
    // Only the right side has a stretch factor, so the order grid gets the extra width when the
    // window grows.
    Splitter1->setStretchFactor(1, 1);
    StatusLine = new QLabel(QStringLiteral("未登录高手跟踪服务器"), this);
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setContentsMargins(4, 2, 4, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusLine);

    AlertWindow = new TrackAlertWindow(this);

    connect(btnRefresh, &QPushButton::clicked, this, &TFormTrack::btnRefreshClick);
    connect(btnHistory, &QPushButton::clicked, this, &TFormTrack::btnHistoryClick);
    connect(GridMaster, &QTableView::clicked, this, &TFormTrack::GridMasterClickCell);
    connect(GridEntrust, &QTableView::doubleClicked, this, &TFormTrack::GridEntrustDblClick);
    connect(AlertWindow, &TrackAlertWindow::offerClicked, this, &TFormTrack::offer);
    connect(MemoLog, &QPlainTextEdit::textChanged, this, &TFormTrack::MemoLogChange);
    // Mouse events of a scroll area arrive at its viewport; a filter on the grid itself would not
    // see them.
    GridMaster->viewport()->installEventFilter(this);
}

TFormTrack::~TFormTrack() = default;

void TFormTrack::LoadExpertList(const QByteArray& expertListText)
{
    m_lists.LoadExpertList(expertListText);
}

void TFormTrack::HandleOrderRecord(const TrackOrderRecord& record)
{
    const std::optional<QStringList> alert = m_lists.HandleOrderRecord(record);
    // No alert means nothing new to announce, so the grid stays where the user scrolled it and no
    // window pops up.
    if (!alert) {
        return;
    }
    GridEntrust->scrollToBottom();
    AlertWindow->addMessage(*alert, tradeOfferOf(record));
}

void TFormTrack::AppendTrackLog(const QString& line)
{
    MemoLog->appendPlainText(line);
}

void TFormTrack::MemoLogChange()
{
    // One line is one text block: 200 lines stay, and the 201st clears the log, itself included.
    // The clearing fires textChanged again, but the emptied log has a single block, so the second
    // call does nothing.
    if (MemoLog->blockCount() > MaxLogLines) {
        MemoLog->clear();
    }
}

void TFormTrack::setTrackStatus(quint8 status)
{
    m_lists.setTrackStatus(status);
    // Status 0 leaves the text alone; the next link or retry report replaces an earlier refusal.
    if (status != 0)
        StatusLine->setText(QStringLiteral("高手跟踪服务器拒绝了连接：") + TrackRefusalText(status));
}

void TFormTrack::setLinkState(bool connected)
{
    if (m_lists.TrackStatus() == 0)
        StatusLine->setText(connected ? QStringLiteral("已经登录高手跟踪服务器")
                                      : QStringLiteral("未登录高手跟踪服务器"));
}

void TFormTrack::setRetryPending(int pauseMs)
{
    if (m_lists.TrackStatus() == 0)
        StatusLine->setText(
            QStringLiteral("未登录高手跟踪服务器，%1秒后重新连接").arg((pauseMs + 999) / 1000));
}

void TFormTrack::btnRefreshClick()
{
    const TrackLists::RefreshOutcome outcome = m_lists.btnRefreshClick();
    if (outcome.requestOrders) {
        // Old alerts go before the signal is emitted, so that an alert raised by the orders sent
        // in answer is not removed with them.
        AlertWindow->removeAllMessages();
        Q_EMIT trackRefreshRequested();
        return;
    }
    m_platform.messages.show(outcome.message, QStringLiteral("提示信息"), MessageIcon::Information);
}

void TFormTrack::btnHistoryClick()
{
    const TrackLists::HistoryOutcome outcome = m_lists.btnHistoryClick();
    if (!outcome.message.isEmpty()) {
        m_platform.messages.show(outcome.message, QStringLiteral("提示信息"), MessageIcon::Information);
        return;
    }
    // Only web addresses are handed to the platform. The prefix may be in either letter case; an
    // address of another kind, or an empty one, opens nothing and shows no message.
    if (outcome.address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        outcome.address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        m_platform.urls.openUrl(outcome.address);
    }
}

void TFormTrack::GridMasterClickCell(const QModelIndex& index)
{
    m_lists.GridMasterClickCell(m_masterModel->gridRow(index.row()));
}

void TFormTrack::GridEntrustDblClick(const QModelIndex& index)
{
    // A row without a trade, as m_lists judges it, ignores the double click.
    if (const std::optional<TradeOffer> trade = m_lists.OfferAtRow(m_entrustModel->gridRow(index.row())))
        offer(*trade);
}

void TFormTrack::offer(const TradeOffer& trade)
{
    // Alert clicks and double-clicked rows both end here. The form only announces the trade, split
    // into plain values; it places no order.
    Q_EMIT tradeOffered(trade.sell, trade.code, trade.priceText);
}

bool TFormTrack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridMaster->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers keys =
            mouse->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        if (mouse->button() == Qt::RightButton && keys == (Qt::ControlModifier | Qt::AltModifier)) {
            MemoLog->setHidden(!MemoLog->isHidden());
        }
    }
    // The release is not swallowed, so the grid still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace morlix
