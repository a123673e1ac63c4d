/*
 * Keeps the expert grid, the order grid and the order registry in step. A login reply's list fills
 * GridMaster from row 2; a pushed record is offered to the registry and, when stored, raises
 * m_alertCount, which is also its row in GridEntrust. A click on an expert redraws GridEntrust
 * from the registry through the same row filler, so m_rowOffers follows the grid row by row. A
 * refresh empties registry and grids and then reloads the last expert list, in that order.
 */
#include "tracking/TrackLists.h"

#include "common/Clock.h"
#include "common/GbkCodec.h"
#include "common/SoundPlayer.h"
#include "settings/MorlixServers.h"
#include "settings/UserSettings.h"

#include <QFileInfo>

namespace morlix {

namespace {

const QString& unknownServer()
{
    static const QString name = QStringLiteral("未知");
    return name;
}

} // namespace

// The first matching line wins and lines without "=" are skipped. Only the first "=" splits, so "
// GRZY = /a?x=1" yields "/a?x=1" for "grzy". Without a match the result is empty, and the callers
// then append their query to nothing.
QString listedUrl(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

// m_expertPageUrl is put together once, here, while btnHistoryClick looks its address up at each
// click. TrackShare holds references, so the objects behind them must outlive this one.
TrackLists::TrackLists(TrackShare share, SoundPlayer& sound, const Clock& clock)
    : m_share(share), m_sound(sound), m_clock(clock),
      m_expertPageUrl(listedUrl(share.urlList, QStringLiteral("grzy")) + QStringLiteral("?userid="))
{
    ResetMasterGrid();
    ResetOrderGrid();
}

// Row 0 holds the titles and row 1 stands for all experts, with "0" as its server id; experts
// start at row 2. The two id columns get no title. Code that walks the experts relies on this
// layout.
void TrackLists::ResetMasterGrid()
{
    GridMaster.setColumnCount(5);
    GridMaster.setRowCount(2);
    GridMaster.setRowTexts(0, {QStringLiteral("服务器"), QStringLiteral("高手名"), QStringLiteral("委托数")});
    GridMaster.setRowTexts(
        1, {QStringLiteral("--"), QStringLiteral("全部"), QStringLiteral("0"), QStringLiteral("0")});
}

// Leaves the titles and one blank row. The offers go with the rows, or OfferAtRow would still
// answer for orders no longer shown. m_alertCount is left to the caller.
void TrackLists::ResetOrderGrid()
{
    GridEntrust.setColumnCount(TrackOrderColumns);
    GridEntrust.setRowCount(2);
    GridEntrust.setRowTexts(0, {QString(), QStringLiteral("服务器"), QStringLiteral("高手ID"),
                                QStringLiteral("股票代码"), QStringLiteral("股票简称"),
                                QStringLiteral("买卖类别"), QStringLiteral("委托价格"),
                                QStringLiteral("委托数量"), QStringLiteral("成交价格"),
                                QStringLiteral("时间"), QStringLiteral("委托状态")});
    GridEntrust.clearRow(1);
    m_rowOffers.clear();
}

void TrackLists::ClearRegistry()
{
    m_registry.ClearRegistry();
}

QString TrackLists::serverName(int serverId) const
{
    return m_share.servers ? m_share.servers->ShortNameById(serverId) : unknownServer();
}

// Empty both without a server list and for an id that is not in it.
QString TrackLists::serverAddress(int serverId) const
{
    const TMorlixServerRec* server = m_share.servers ? m_share.servers->FindById(serverId) : nullptr;
    return server ? server->Ip : QString();
}

// Replaces the rows from 2 on, including those HandleOrderRecord added for experts missing from
// the list. The registry and the total in row 1 stay as they are.
void TrackLists::LoadExpertList(const QByteArray& expertListText)
{
    if (expertListText.isEmpty()) {
        return;
    }
    // Kept for btnRefreshClick, which passes this very member back in; the assignment to itself is
    // harmless.
    m_expertListText = expertListText;
    const std::vector<TrackExpertEntry> entries = parseExpertListText(expertListText);
    GridMaster.setRowCount(2 + static_cast<int>(entries.size()));
    int row = 2;
    for (const TrackExpertEntry& entry : entries) {
        // A list that comes again after a reconnect keeps the counts of the orders already stored.
        const userhashlist::TUserHashList* list =
            m_registry.lists().contains(entry.ServerId) ? &m_registry.lists().at(entry.ServerId) : nullptr;
        // An expert without stored orders has no entry here and is shown with a count of 0.
        const userhashlist::TUserInfo* expert = list ? list->Find(entry.ExpertId).info : nullptr;
        GridMaster.setRowTexts(row,
                               {entry.ServerId <= 0 ? unknownServer() : serverName(entry.ServerId),
                                fromGbk(entry.ExpertName), QString::number(expert ? expert->OrderCount() : 0),
                                fromGbk(entry.ServerText), fromGbk(entry.ExpertId)});
        ++row;
    }
}

// Compares cell texts exactly: server 7 matches "7" but not "07". The search starts at 2 to pass
// over the titles and the row for all experts.
int TrackLists::FindMasterRow(int serverId, const QString& expertId) const
{
    const QString serverText = QString::number(serverId);
    for (int row = 2; row < GridMaster.rowCount(); ++row) {
        if (GridMaster.cell(MasterServerId, row) == serverText &&
            GridMaster.cell(MasterExpertId, row) == expertId) {
            return row;
        }
    }
    return -1;
}

// An expert not yet in GridMaster gets a row at its end, with the id cells that FindMasterRow and
// a later click read.
std::optional<QStringList> TrackLists::HandleOrderRecord(const TrackOrderRecord& record)
{
    if (record.ServerId <= 0) {
        return std::nullopt;
    }
    const QString expertId = fromGbk(record.ExpertId);
    int masterRow = FindMasterRow(record.ServerId, expertId);
    if (masterRow < 0) {
        masterRow = GridMaster.rowCount();
        GridMaster.setRowCount(masterRow + 1);
        GridMaster.setRowTexts(masterRow, {serverName(record.ServerId), fromGbk(record.ExpertName),
                                           QStringLiteral("0"), QString::number(record.ServerId), expertId});
    }

    const ExpertRegistry::Outcome outcome = m_registry.storeOrder(record);
    if (!outcome.stored) {
        return std::nullopt;
    }
    // The count doubles as the row number because row 0 holds the titles: the first alert fills
    // the blank row 1, the third makes four rows and lands in row 3.
    ++m_alertCount;
    GridMaster.setCell(MasterCount, 1, QString::number(m_alertCount));
    GridMaster.setCell(MasterCount, masterRow, QString::number(outcome.orderCount));

    // Live rows land at AlertCount whatever the list is filtered to, so the rows of a filtered view
    // are not shifted.
    GridEntrust.setRowCount(m_alertCount + 1);
    fillOrderRow(m_alertCount, record);

    const qint64 now = m_clock.tickMs();
    // The file is looked up on disk only after the option and the gap allow a sound. The tick
    // moves only when a sound starts, so silent orders do not prolong the gap: after a sound at
    // 5000, an order at 5999 is silent and one at 6000 sounds.
    if (m_share.options.needSound && (!m_lastSoundTick || now - *m_lastSoundTick >= SoundGapMs) &&
        QFileInfo::exists(m_share.options.soundFile)) {
        m_lastSoundTick = now;
        m_sound.play(m_share.options.soundFile);
    }
    return trackAlertLines(record, m_texts);
}

std::optional<TradeOffer> tradeOfferOf(const TrackOrderRecord& record)
{
    if (record.OrderType != 'r' && record.OrderType != 'c')
        return std::nullopt;
    // Prices are in thousandths. With OrderPrice 12340 and DealPrice 12300, Status 1 offers
    // "12.30" and any other status "12.34"; a filled order with DealPrice 0 falls back to the
    // order price.
    const qint64 price = record.Status == 1 && record.DealPrice != 0 ? record.DealPrice : record.OrderPrice;
    return TradeOffer{record.OrderType == 'c', fromGbk(trackStockCode(record)),
                      QString::asprintf("%.2f", static_cast<double>(price) / 1000.0)};
}

std::optional<TradeOffer> TrackLists::OfferAtRow(int row) const
{
    // Checked against the offers, not the grid: after a reset the grid still has its blank row 1
    // while the offers are empty.
    return row >= 0 && row < m_rowOffers.size() ? m_rowOffers.at(row) : std::nullopt;
}

// Live and redrawn orders both pass through here, which keeps offers and rows aligned. The callers
// size the grid first; rows skipped by the resize hold no offer.
void TrackLists::fillOrderRow(int row, const TrackOrderRecord& record)
{
    if (m_rowOffers.size() <= row)
        m_rowOffers.resize(row + 1);
    m_rowOffers[row] = tradeOfferOf(record);
    GridEntrust.setRowTexts(row, trackOrderRow(record, serverName(record.ServerId),
                                               serverAddress(record.ServerId), m_expertPageUrl, m_texts));
}

void TrackLists::ShowOrders(const QString& serverText, const QString& expertId)
{
    GridEntrust.setRowCount(2);
    GridEntrust.clearRow(1);
    m_rowOffers.clear();
    int row = 0;
    bool isNumber = false;
    int serverId = serverText.toInt(&isNumber);
    if (!isNumber) {
        serverId = 0;
    }
    for (const auto& [id, list] : m_registry.lists()) {
        // Only a positive id filters, so 0 and negative numbers show all servers.
        if (serverId > 0 && serverId != id) {
            continue;
        }
        for (int i = 0; i < list.Count(); ++i) {
            if (!expertId.isEmpty() && fromGbk(list.GetKey(i)) != expertId) {
                continue;
            }
            const userhashlist::TUserInfo* expert = list.GetInfo(i);
            for (int j = 0; j < expert->OrderCount(); ++j) {
                // One row for the titles and one for the new order: the first order reuses the
                // blank row 1, which stays blank when nothing matches.
                GridEntrust.setRowCount(row + 2);
                ++row;
                fillOrderRow(row, *expert->GetOrder(j));
            }
            // Ends the scan of this server's list only; with all servers selected, the same expert
            // id is still looked for on the others.
            if (!expertId.isEmpty()) {
                break;
            }
        }
    }
}

// A click on the titles or outside the rows keeps the earlier selection and just redraws it.
void TrackLists::GridMasterClickCell(int row)
{
    if (row == 1) {
        m_selectedServer = QStringLiteral("0");
        m_selectedExpert.clear();
    } else if (row >= 2 && row < GridMaster.rowCount()) {
        m_selectedServer = GridMaster.cell(MasterServerId, row);
        m_selectedExpert = GridMaster.cell(MasterExpertId, row);
    }
    ShowOrders(m_selectedServer, m_selectedExpert);
}

TrackLists::RefreshOutcome TrackLists::btnRefreshClick()
{
    switch (m_trackStatus) {
    case 0:
        // The registry is emptied before the list is loaded, since LoadExpertList takes its counts
        // from there, and so that orders sent again count as new. The selection survives.
        m_alertCount = 0;
        ClearRegistry();
        ResetMasterGrid();
        ResetOrderGrid();
        LoadExpertList(m_expertListText);
        return {true, {}};
    default:
        return {false, TrackRefusalText(m_trackStatus)};
    }
}

// Every status but 1 and 2 gets the last text, even 0, so callers test for 0 first.
QString TrackRefusalText(quint8 status)
{
    switch (status) {
    case 1:
        return QStringLiteral("您的ID已被认定为非法ID，如有疑问，请与客服人员联系！");
    case 2:
        return QStringLiteral("您并非订制用户，如有疑问，请与客服人员联系！");
    default:
        return QStringLiteral("该帐号已经从其它IP登录了，您不能再从服务器获得高手跟踪数据，请重新登录！");
    }
}

// The escapes stand for GBK bytes because the id is converted before it is encoded: "a&b" becomes
// "a%26b". The address starts from the server chosen at login, not from the expert's own server.
TrackLists::HistoryOutcome TrackLists::btnHistoryClick() const
{
    if (m_selectedExpert.isEmpty()) {
        return {{}, QStringLiteral("请在高手列表中选择一个高手。")};
    }
    // The id comes from the server: encoded, so that it stays one query value.
    return {m_share.serverUrl + listedUrl(m_share.urlList, QStringLiteral("lscpjl")) +
                QStringLiteral("?userid=") + QString::fromLatin1(toGbk(m_selectedExpert).toPercentEncoding()),
            {}};
}

} // namespace morlix
