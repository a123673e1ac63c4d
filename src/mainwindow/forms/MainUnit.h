#pragma once

#include "common/Platform.h"
#include "mainwindow/NoticeRotation.h"
#include "mainwindow/WebLinks.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QIcon;
class QDialog;
class QLabel;
class QMenu;
class QStackedWidget;
class QStatusBar;

namespace morlix {

class ContestSite;
class GlobalShare;
class RibbonBar;
class SessionState;
class TFormFlashHQ;
class TFormPopup;
class TFormTrack;
class TradingCommands;
struct ProgramOptions;

// The parts of the shared state the main window uses.
struct MainWindowShare
{
    static MainWindowShare from(GlobalShare& share);

    // The title and the [URL] addresses, read again from config.ini; the notice lines shown.
    ContestSite& site;
    // The chosen server, the account and its profile, for the caption and the site's links.
    const SessionState& session;
    // Hot keys and the external programs, which the option dialog edits.
    ProgramOptions& options;
};

struct MainFormContext
{
    Platform platform;
    MainWindowShare share;
    QString configPath;       // config.ini, read when the window is created
    QString userSettingsPath; // [User] Exchange and HQExt are written here
    QString programFolder;
    // The trading panel, adopted into the window, and its commands.
    QWidget* tradingPanel;
    TradingCommands& trading;
    // Where the calculator and the text editor are looked for: a program name to its path, empty
    // when absent. Left empty, the programs are looked for on PATH.
    std::function<QString(const QString&)> findProgram;
    // Runs a modal dialog; the result is QDialog::Accepted or Rejected. Left empty, QDialog::exec.
    std::function<int(QDialog&)> runDialog;
    // Whether minimising hides the window to the tray.
    bool trayAvailable;
};

// The main window after sign-in: a ribbon of commands over three stacked panels (the trading panel,
// the tracking window and the host of the external quote window), a status bar with the tracking
// state and the rotating notice, a tray icon, and the user's hot keys.
class TMainForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)

public:
    // The programs tried, in order, for "计算器" and "计事本".
    static const QStringList CalculatorPrograms;
    static const QStringList TextEditorPrograms;

    explicit TMainForm(MainFormContext context, QWidget* parent = nullptr);
    ~TMainForm() override;

    void UpdateHotKeyCaptions();
    // The external quote program's window, found when the window was made; 0 when there is none.
    quintptr QuoteWindowHandle() const { return m_quoteWindow; }
    void ShowTrackState(bool loggedIn);
    // WM_TRACK_STATE: 1 connected, 0 closed, anything else changes nothing.
    void TrackStateMessage(int wParam);
    // WM_QUOTES_DONE from a quote poll, relayed as the signal of the same name.
    void QuotesDone(int listId);
    // One tick of the notice line; the window's timer calls it every 5 s.
    void TimerTimer();
    void lbPMDClick();
    void TrayIconClick();

    QAction* action(const QString& buttonName) const;
    bool trayHidesWindow() const { return m_trayAvailable; }
    const QString& NoticeUrl() const { return m_notice.NoticeUrl(); }

    RibbonBar* Ribbon;
    QStackedWidget* Panels;
    TFormFlashHQ* FormFlashHQ;
    TFormTrack* FormTrack;
    QWidget* FormMainFunc;
    QStatusBar* StatusBar;
    QLabel* ImageTrack;
    QLabel* lbPMD;
    // Null where the desktop has no tray.
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;
    QTimer Timer;

    // The tab indexes of the ribbon.
    enum RibbonTab { TabMain = 0, TabService = 1, TabSystem = 2 };

Q_SIGNALS:
    void WM_QUOTES_DONE(int listId);
    // The tracking window asks for the tracking connection to reconnect and send its data again.
    void WM_TRACK_REFRESH();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ReadMainConfig();
    void buildRibbon();
    void buildStatusBar();
    void buildTrayIcon();
    void adoptQuoteWindow();
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QIcon& icon,
                        void (TMainForm::*handler)());
    void showPanel(QWidget* panel);
    void showTradingPanel();
    void openCommand(WebCommand command);
    void startExternal(bool tradeProgram);
    void startDesktopTool(const QStringList& programs, const QString& missingText);
    void offerTrade(bool sell, const QString& code, const QString& priceText);
    bool handleHotKey(int key);

    // Ribbon handlers, in ribbon order.
    void AdvGlowButton8Click();
    void dxtbHQExtClick();
    void gbUserinfoClick();
    void gbYjbgClick();
    void gbHomePageClick();
    void AdvGlowButton4Click();
    void AdvGlowButton5Click();
    void dxbtnUnlist1Click();
    void dxBarBtnTodayEntrust1Click();
    void dxbtnTodayDeal1Click();
    void AdvGlowButton1Click();
    void dxBarBtnTrackClick();
    void dxBarOrderClick();
    void AdvGlowButton11Click();
    void AdvGlowButton2Click();
    void AdvGlowButton3Click();
    void AdvGlowButton6Click();
    void AdvGlowButton12Click();
    void AdvGlowButton13Click();
    void AdvGlowButton14Click();
    void AdvGlowButton17Click();
    void AdvGlowButton15Click();
    void AdvGlowButton16Click();
    void dxbtnCalcClick();
    void dxbtnNotepadClick();
    void AdvGlowButton18Click();
    void AdvGlowButton19Click();
    void AdvGlowButton20Click();

    MainFormContext m_context;
    const Platform m_platform;
    MainWindowShare m_share;
    // The external quote program's top-level window; 0 when there is none.
    quintptr m_quoteWindow = 0;
    const bool m_trayAvailable;
    bool m_serviceTab = true;
    QString m_communityUrl;
    QByteArray m_signSecret;
    NoticeRotation m_notice;
    QPointer<TFormPopup> m_popup;
    QList<QAction*> m_actions;
};

} // namespace morlix
