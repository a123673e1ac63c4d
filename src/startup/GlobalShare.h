#pragma once

#include "service/TokenCipher.h"
#include "settings/MorlixServers.h"
#include "settings/UserSettings.h"
#include "startup/UserInfoUnit.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace morlix {

// The process-wide shared state: one instance, created by the program's entry before any window and
// handed by reference to whatever needs it. Everything here is read and written on the user-interface
// thread, except NoticeLines (filled by the notice worker) and the quote server choice (advanced by
// quote polls), which have their own locks.
class GlobalShare final
{
public:
    // programFolder is the folder of the program file; the default sound file lies below it.
    explicit GlobalShare(const QString& programFolder);
    Q_DISABLE_COPY_MOVE(GlobalShare)

    QString AppTitle;
    // Every "name=value" line of config.ini [URL].
    QStringList UrlList;
    // Stock codes of the holdings grid, for quote polling.
    QStringList HoldingCodes;

    std::unique_ptr<TMorlixServers> ServerList;
    QString ServerUrl;
    std::unique_ptr<TMorlixServers> QuoteServerList;
    // QuoteServerLock guards QuoteServerUrl and QuoteServerIndex: quote polls move to the next server
    // while the user-interface thread reads the choice.
    QMutex QuoteServerLock;
    QString QuoteServerUrl;
    int QuoteServerIndex = 0;
    QString ServiceUrl;
    QString UserId;
    TUserInfo UserProfile;
    // The external quote program's top-level window; 0 when there is none.
    quintptr QuoteWindowHandle = 0;

    QString TradeProgramPath;
    QString QuoteProgramPath;
    bool ConfirmOrders = true;
    // Windows virtual-key codes with modifier flags, as the user settings file stores them.
    ShortCut HotKeyBuy = shortcut::fKey(2);
    ShortCut HotKeySale = shortcut::fKey(3);
    ShortCut HotKeyUnlist = shortcut::fKey(8);
    ShortCut HotKeyUserInfo = shortcut::fKey(4);
    ShortCut HotKeyTodayEntrust = shortcut::fKey(7);
    ShortCut HotKeyTodayDeal = shortcut::fKey(6);
    int QuoteInterval = 6000;
    bool NeedSound = true;
    QString SoundFile;
    int HeartbeatInterval = 60000;
    int NoHeartbeatTimeout = 180000;

    // The token cipher's key table, read once at module initialisation.
    TokenKeyTable TokenKeys;

    // The lines of the scrolling notice. The notice worker replaces them as a whole while the main
    // window's timer reads them, so both go through the lock.
    void setNoticeLines(QStringList lines);
    QStringList noticeLines() const;

private:
    mutable QMutex m_noticeLock;
    QStringList m_noticeLines;
};

} // namespace morlix
