#pragma once

#include "common/StringGrid.h"
#include "tracking/ExpertRegistry.h"
#include "tracking/TrackOrderText.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace morlix {

class Clock;
class TMorlixServers;
struct ProgramOptions;
class SoundPlayer;

// The trade an expert's order suggests, offered to the user for review: buy or sell, the six-digit
// code and the price ("%.2f"; the deal price of a filled order, else the order price).
struct TradeOffer
{
    bool sell = false;
    QString code;
    QString priceText;

    friend bool operator==(const TradeOffer&, const TradeOffer&) = default;
};

// Only plain buys and sells suggest a trade; cancels and margin orders do not.
std::optional<TradeOffer> tradeOfferOf(const TrackOrderRecord& record);

// What the tracking window reads of the shared state: the application servers (the names and
// addresses of the servers experts trade on; null without a list), and, each time it needs them, the
// address chosen at login and the [URL] list (the experts' pages), and the sound options, which the
// option dialog edits.
struct TrackShare
{
    const TMorlixServers* servers;
    const QString& serverUrl;
    const QStringList& urlList;
    const ProgramOptions& options;
};

// The lists of the tracking window without the window: the followed experts (GridMaster), the orders
// pushed for them (GridEntrust, cells in mini-HTML), the registry that tells new orders from repeated
// ones, and the window's state. The window shows the two grids and the alerts this returns.
class TrackLists
{
public:
    enum MasterColumn { MasterServer, MasterExpertName, MasterCount, MasterServerId, MasterExpertId };

    // A new order sounds only when the last sound began at least this long ago: a burst of pushed
    // orders plays one sound, not thousands at once.
    static constexpr qint64 SoundGapMs = 1000;

    // The sound choice is read from share at each record, so option changes apply at once.
    TrackLists(TrackShare share, SoundPlayer& sound, const Clock& clock);
    TrackLists(const TrackLists&) = delete;
    TrackLists& operator=(const TrackLists&) = delete;

    StringGrid GridMaster;
    StringGrid GridEntrust;

    void ResetMasterGrid();
    void ResetOrderGrid();
    void ClearRegistry();

    // Shows the experts of a login reply's list; an empty text changes nothing.
    void LoadExpertList(const QByteArray& expertListText);
    // Stores a pushed record and, when it is new, adds its row and plays the sound: the lines of its
    // alert. A record that is not new, or whose server id is 0 or less (it names no server and has no
    // place in the registry), changes nothing and gives no alert.
    std::optional<QStringList> HandleOrderRecord(const TrackOrderRecord& record);
    // Redraws the order list from the registry: the orders of one server id ("0" or text that is not
    // a number for all), of one expert id (empty for all).
    void ShowOrders(const QString& serverText, const QString& expertId);
    // The GridMaster row showing that server id and expert id, or -1.
    int FindMasterRow(int serverId, const QString& expertId) const;
    // Row 1 selects everything, a later row its server and expert; then the order list is redrawn.
    void GridMasterClickCell(int row);

    struct RefreshOutcome
    {
        // Status 0: the lists were emptied and reloaded; the window drops its alerts and asks the
        // connection for the order data again.
        bool requestOrders = false;
        // Otherwise the text to show.
        QString message;
    };
    RefreshOutcome btnRefreshClick();

    struct HistoryOutcome
    {
        // The expert's order history page, or empty with a message to show.
        QString address;
        QString message;
    };
    HistoryOutcome btnHistoryClick() const;

    // The trade suggested by the order shown in that row of GridEntrust, if any.
    std::optional<TradeOffer> OfferAtRow(int row) const;

    int AlertCount() const { return m_alertCount; }
    const QString& SelectedServer() const { return m_selectedServer; }
    const QString& SelectedExpert() const { return m_selectedExpert; }
    quint8 TrackStatus() const { return m_trackStatus; }
    void setTrackStatus(quint8 status) { m_trackStatus = status; }
    const QString& ExpertPageUrl() const { return m_expertPageUrl; }
    const ExpertRegistry& registry() const { return m_registry; }

private:
    QString serverName(int serverId) const;
    QString serverAddress(int serverId) const;
    void fillOrderRow(int row, const TrackOrderRecord& record);

    const TrackShare m_share;
    SoundPlayer& m_sound;
    const Clock& m_clock;
    std::optional<qint64> m_lastSoundTick;
    ExpertRegistry m_registry;
    ShownTextCache m_texts;
    int m_alertCount = 0;
    QString m_selectedServer;
    QString m_selectedExpert;
    quint8 m_trackStatus = 0;
    QString m_expertPageUrl;
    QByteArray m_expertListText;
    // Indexed by GridEntrust row.
    QList<std::optional<TradeOffer>> m_rowOffers;
};

// Why the tracking server refused the account (status 1, 2 or 3), as the tracking window says it.
QString TrackRefusalText(quint8 status);

// The value of a "name=value" line of a list such as UrlList; names match without regard to case.
QString listedUrl(const QStringList& lines, const QString& name);

} // namespace morlix
