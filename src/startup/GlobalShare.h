#pragma once

#include "marketdata/StockSearchUnit.h"
#include "service/TokenCipher.h"
#include "settings/MorlixServers.h"
#include "settings/QuoteServerChoice.h"
#include "settings/UserSettings.h"
#include "startup/UserInfoUnit.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace morlix {

// The process-wide shared state: one instance, created by the program's entry before any window and
// handed by reference to whatever needs it. Everything here is read and written on the user-interface
// thread only, except QuoteServer, which guards itself for the quote polls.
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
    // Safe from any thread: quote polls move to the next server while the user-interface thread reads.
    QuoteServerChoice QuoteServer;
    QString ServiceUrl;
    QString UserId;
    TUserInfo UserProfile;
    // Every security's code and name, for the code boxes. Filled from the cache file when the login
    // window opens and replaced once by the code list job; searches run on the user-interface thread.
    TStockSearch StockDirectory{20};
    // The external quote program's top-level window; 0 when there is none.
    quintptr QuoteWindowHandle = 0;

    // What the option dialog edits: external programs, order confirmation, hot keys and the sound.
    ProgramOptions Options;
    TrackTiming Timing;
    int QuoteInterval = 6000;

    // The token cipher's key table, read once at module initialisation.
    TokenKeyTable TokenKeys;

    // The lines of the scrolling notice. The notice job hands them to the user-interface thread by a
    // queued signal, which replaces them here as a whole.
    QStringList NoticeLines;
};

} // namespace morlix
