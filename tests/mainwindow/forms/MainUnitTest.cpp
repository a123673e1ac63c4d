/*
 * Drives the complete main window with fakes around it: a fake platform records opened addresses,
 * started programs and messages, and RecordingCommands replaces the trading panel's commands. The
 * fixture fills a session and writes a config file into a temporary directory. The window is built
 * at the first call of form(), so a test changes options, profile or config before that call.
 * Tests then trigger actions by object name, send events or emit signals, and read the effect from
 * the window, the fakes or the settings file.
 */
#include "mainwindow/forms/MainUnit.h"
#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "mainwindow/forms/FlashHQUnit.h"
#include "mainwindow/forms/RibbonBar.h"
#include "mainwindow/forms/TradingCommands.h"
#include "protocol/WebSign.h"
#include "settings/forms/OptionUnit.h"
#include "startup/GlobalShare.h"
#include "support/FakePlatform.h"
#include "tracking/forms/TrackUnit.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {
namespace {

// Stands in for the trading panel's commands: records each call.
class RecordingCommands final : public TradingCommands
{
public:
    // Each call adds one entry in order of arrival, so a test can compare the whole sequence and
    // notice a command that ran twice or out of turn.
    void CommandUserInfo() override { calls.append(QStringLiteral("UserInfo")); }
    void CommandBuy() override { calls.append(QStringLiteral("Buy")); }
    void CommandSale() override { calls.append(QStringLiteral("Sale")); }
    void CommandUnlist() override { calls.append(QStringLiteral("Unlist")); }
    void CommandTodayEntrust() override { calls.append(QStringLiteral("TodayEntrust")); }
    void CommandTodayDeal() override { calls.append(QStringLiteral("TodayDeal")); }
    void PrefillOrder(bool sell, const QString& code, const QString& price, const QString& quantity) override
    {
        // The four parts are joined with spaces, for example "Prefill sell 600519 1680.50 100".
        calls.append(QStringList{sell ? QStringLiteral("Prefill sell") : QStringLiteral("Prefill buy"), code,
                                 price, quantity}
                         .join(u' '));
    }

    QStringList calls;
};

// Two commands are deliberately left without a usable address: "help" holds a javascript: address
// and "homepage" is absent. "phb" is relative, so it depends on the server address chosen in the
// fixture.
const QByteArray standardConfig =
    "[App]\r\nCompany=Morlix\r\nService=1\r\n"
    "[URL]\r\ncommunity=http://c:8/community/\r\nvip=http://c:8/community/vip.html\r\n"
    "phb=rank.html\r\nhelp=javascript:alert(1)\r\n"
    "[community]\r\nSignKey=secret\r\n";

class MainUnitTest : public ::testing::Test
{
protected:
    MainUnitTest() : m_share(m_dir.path())
    {
        // Widgets need the application object, so it is made here, before a test can ask for the
        // window.
        guiApplication();
        m_share.session().setUserId(QStringLiteral("101X100001"));
        m_share.session().chooseServer(QStringLiteral("http://c:8/site1/"));
        TUserInfo profile;
        profile.UserName = QStringLiteral("张三");
        profile.ContestName = QStringLiteral("免费赛");
        profile.TeamId = 8;
        m_share.session().setProfile(profile);
        writeConfig(standardConfig);
    }

    void writeConfig(const QByteArray& text)
    {
        QFile file(configPath());
        // Opening for writing truncates the file, so a second call replaces the whole
        // configuration. The file is closed and flushed when this function returns, before a
        // window can read it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString configPath() const { return m_dir.filePath(QStringLiteral("config.ini")); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("morlix-client.ini")); }

    TMainForm& form(bool trayAvailable = false)
    {
        // `trayAvailable` counts only when the window is built; later calls return the existing
        // window whatever they pass. A test that needs another value resets m_form first.
        if (!m_form) {
            // The panel becomes a page of the window's stacked widget, which then owns it.
            // Resetting m_form therefore ends the panel too, and the next form() makes a new one.
            m_panel = new QWidget;
            m_form = std::make_unique<TMainForm>(MainFormContext{
                m_platform.platform(), MainWindowShare::from(m_share), configPath(), settingsPath(),
                m_dir.path(), m_panel, m_commands,
                [this](const QString& name) {
                    // The list is read at the time of the lookup, so a test can install programs
                    // after the window exists. An empty path means that the program was not found.
                    return m_installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
                },
                [this](QDialog& dialog) {
                    // Dialogs are recorded by class name and not run, so no modal loop blocks the
                    // test. They count as cancelled, except for the option dialog when
                    // m_optionEdit is set: then the edit goes straight into the shared hot keys
                    // and the dialog counts as accepted.
                    m_dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
                    if (qobject_cast<TFormOption*>(&dialog) == nullptr || !m_optionEdit)
                        return int(QDialog::Rejected);
                    m_optionEdit(m_share.options().hotKeys);
                    return int(QDialog::Accepted);
                },
                trayAvailable});
        }
        return *m_form;
    }

    void click(const char* button) { form().action(QString::fromLatin1(button))->trigger(); }

    // A key press as the focused control of the window would receive it; true when the window took it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // A new event starts out accepted. Ignoring it first means that acceptance afterwards
        // proves a handler took the key. The label does not use the key, so Qt offers it to the
        // parents up to the window.
        event.ignore();
        QCoreApplication::sendEvent(form().lbPMD, &event);
        // A recorded command is required as well. Calls from earlier actions would also satisfy
        // this, so a test that presses several keys has to clear the list in between.
        return event.isAccepted() && m_commands.calls.size() > 0;
    }

    QString caption(const char* button) { return form().action(QString::fromLatin1(button))->text(); }

    // The order of these members matters. m_share is built from m_dir's path, and m_form comes
    // last so that it is destroyed first, while the share, platform and commands it was given
    // still exist.
    QTemporaryDir m_dir;
    GlobalShare m_share;
    FakePlatform m_platform;
    RecordingCommands m_commands;
    QWidget* m_panel = nullptr;
    QStringList m_installed;
    QStringList m_dialogs;
    std::function<void(HotKeys&)> m_optionEdit;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MainUnitTest, RibbonHoldsTheCommandsInOrderWithCaptionsAndHints)
{
    // With the hot keys cleared the captions carry no "[F2]" part, which gives the plain captions
    // expected below.
    m_share.options().hotKeys = HotKeys{0, 0, 0, 0, 0, 0};
    TMainForm& window = form();
    EXPECT_EQ(window.size(), QSize(1024, 755));
    EXPECT_EQ(window.Ribbon->currentTab(), TMainForm::TabMain);
    QStringList tabs;
    for (int tab = 0; tab < 3; ++tab)
        tabs.append(window.Ribbon->tabTitle(tab));
    EXPECT_EQ(tabs,
              (QStringList{QStringLiteral("主功能"), QStringLiteral("服务区"), QStringLiteral("系统")}));
    EXPECT_EQ(window.Ribbon->groupTitles(TMainForm::TabMain),
              (QStringList{QStringLiteral("行情"), QStringLiteral("用户信息"), QStringLiteral("交易"),
                           QStringLiteral("交易查询"), QStringLiteral("高手追踪")}));
    QStringList names;
    QStringList captions;
    for (const QToolButton* button : window.Ribbon->buttons(TMainForm::TabMain)) {
        names.append(button->objectName());
        captions.append(button->text());
    }
    EXPECT_EQ(names.join(u','),
              QStringLiteral("dxbtnHQ,dxtbHQExt,dxbtnUserInfo,dxbtnYjbg,dxbtnHomepage,dxbtnBuy,"
                             "dxbtnSale,dxbtnUnlist,dxBarBtnTodayEntrust,dxbtnTodayDeal,"
                             "dxbtnHistory,dxBarBtnTrack,dxBarOrder,dxtbSMS"));
    // Positions 5 to 7 are the buy, sale and unlist buttons. Without a hot key their two
    // characters are spread by a full-width space.
    EXPECT_EQ(captions.mid(5, 3), (QStringList{QStringLiteral("买\u3000入"), QStringLiteral("卖\u3000出"),
                                               QStringLiteral("撤\u3000单")}));
    EXPECT_EQ(window.action(QStringLiteral("dxbtnUnlist"))->toolTip(),
              QStringLiteral("撤单当日未成交的委托"));
    QStringList system;
    for (const QToolButton* button : window.Ribbon->buttons(TMainForm::TabSystem))
        system.append(button->objectName());
    EXPECT_EQ(system.join(u','), QStringLiteral("dxbtnOption,dxbtnServer,dxtbTradeSoft,dxtbHQExt,dxbtnCalc,"
                                                "dxbtnNotepad,dxbtnAbout,dxbtnHelp,dxbtnWebsite"));
    EXPECT_TRUE(window.Ribbon->isTabVisible(TMainForm::TabService));
}

TEST_F(MainUnitTest, ServiceOffHidesTheServiceTabOnly)
{
    QByteArray config = standardConfig;
    // replace() changes the local copy and returns it, so the shared standard text stays as it is.
    // The file must be rewritten before form() builds the window.
    writeConfig(config.replace("Service=1", "Service=0"));
    EXPECT_FALSE(form().Ribbon->isTabVisible(TMainForm::TabService));
    EXPECT_TRUE(form().Ribbon->isTabVisible(TMainForm::TabSystem));
    click("dxbtnBuy");
    EXPECT_EQ(m_commands.calls, QStringList{QStringLiteral("Buy")});
}

TEST_F(MainUnitTest, CaptionCarriesTheNicknameWhenSet)
{
    TUserInfo profile = m_share.session().profile();
    profile.NickName = QStringLiteral("x");
    m_share.session().setProfile(profile);
    TMainForm& window = form(true);
    // The parts are the site title, the contest and the user name, with the nickname in brackets.
    // The site title itself stays short, and the tray hint uses it alone.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Morlix - 免费赛 - 张三(x)"));
    EXPECT_EQ(m_share.site().title(), QStringLiteral("Morlix"));
    ASSERT_NE(window.TrayIcon, nullptr);
    EXPECT_EQ(window.TrayIcon->toolTip(), QStringLiteral("Morlix"));
}

TEST_F(MainUnitTest, CaptionWithoutNicknameHasNoBrackets)
{
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Morlix - 免费赛 - 张三"));
    EXPECT_EQ(form().TrayIcon, nullptr) << "no tray on this desktop";
}

TEST_F(MainUnitTest, TradingCommandsBringThePanelToTheFront)
{
    const char* buttons[] = {"dxbtnUserInfo",        "dxbtnBuy",      "dxbtnSale", "dxbtnUnlist",
                             "dxBarBtnTodayEntrust", "dxbtnTodayDeal"};
    for (const char* button : buttons) {
        // Each round starts from the tracking page, so a command that forgot to switch pages would
        // be noticed even though the previous round had already shown the panel.
        click("dxBarBtnTrack");
        EXPECT_EQ(form().Panels->currentWidget(), form().FormTrack);
        click(button);
        EXPECT_EQ(form().Panels->currentWidget(), m_panel) << button;
    }
    EXPECT_EQ(m_commands.calls.join(u','), QStringLiteral("UserInfo,Buy,Sale,Unlist,TodayEntrust,TodayDeal"));
    click("dxbtnHQ");
    EXPECT_EQ(form().Panels->currentWidget(), form().FormFlashHQ);
}

TEST_F(MainUnitTest, HotKeysRunTheFirstMatchingCommandAndOtherKeysGoOn)
{
    // The keys are listed as buy, sale, user info, unlist, today's orders, today's deals, and 0
    // stands for no key. If two commands share a key, that order does not decide: in the F9 case
    // both hold 120, and unlist runs although user info is listed before it. Exactly one command
    // runs.
    const struct
    {
        const char* what;
        HotKeys keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    } cases[] = {
        {"default F2 buys", HotKeys{}, Qt::Key_F2, Qt::NoModifier, {QStringLiteral("Buy")}},
        {"default F6 deals", HotKeys{}, Qt::Key_F6, Qt::NoModifier, {QStringLiteral("TodayDeal")}},
        {"shift F2 is no hot key", HotKeys{}, Qt::Key_F2, Qt::ShiftModifier, {}},
        {"unused key", HotKeys{}, Qt::Key_F11, Qt::NoModifier, {}},
        {"letter", HotKeys{}, Qt::Key_A, Qt::NoModifier, {}},
        {"cleared buy key", HotKeys{0, 114, 119, 115, 118, 117}, Qt::Key_F2, Qt::NoModifier, {}},
        {"same key twice: unlist before user info",
         HotKeys{0, 0, 120, 120, 0, 0},
         Qt::Key_F9,
         Qt::NoModifier,
         {QStringLiteral("Unlist")}},
        {"same key twice: sale before deals",
         HotKeys{0, 121, 0, 0, 0, 121},
         Qt::Key_F10,
         Qt::NoModifier,
         {QStringLiteral("Sale")}},
    };
    for (const auto& c : cases) {
        // The window is rebuilt for each case so that it starts with that case's keys, and the old
        // calls are cleared because press() looks at the list.
        m_form.reset();
        m_commands.calls.clear();
        m_share.options().hotKeys = c.keys;
        EXPECT_EQ(press(c.key, c.modifiers), !c.calls.isEmpty()) << c.what;
        EXPECT_EQ(m_commands.calls, c.calls) << c.what;
    }
}

TEST_F(MainUnitTest, HotKeyCaptionsFollowTheOptionDialogAtOnce)
{
    EXPECT_EQ(caption("dxbtnBuy"), QStringLiteral("买入[F2]"));
    EXPECT_EQ(caption("dxBarBtnTodayEntrust"), QStringLiteral("当日委托[F7]"));
    click("dxbtnOption");
    // No edit has been set yet, so the dialog counts as cancelled and the caption must stay.
    EXPECT_EQ(caption("dxbtnBuy"), QStringLiteral("买入[F2]")) << "cancelled";

    // Buy gives up its key and today's deals takes F2. The open window must follow in both
    // respects: the captions change, and F2 now runs the other command.
    m_optionEdit = [](HotKeys& keys) {
        keys.buy = 0;
        keys.todayDeal = shortcut::fKey(2);
    };
    click("dxbtnOption");
    EXPECT_EQ(caption("dxbtnBuy"), QStringLiteral("买\u3000入"));
    EXPECT_EQ(caption("dxbtnTodayDeal"), QStringLiteral("当日成交[F2]"));
    EXPECT_TRUE(press(Qt::Key_F2));
    EXPECT_EQ(m_commands.calls, QStringList{QStringLiteral("TodayDeal")});
    // These two dialogs are cancelled even though an edit is set, because the edit applies to the
    // option dialog alone.
    click("dxbtnServer");
    click("dxbtnAbout");
    EXPECT_EQ(
        m_dialogs,
        (QStringList{QStringLiteral("morlix::TFormOption"), QStringLiteral("morlix::TFormOption"),
                     QStringLiteral("morlix::TFormServerOption"), QStringLiteral("morlix::TFormAbout")}));
}

TEST_F(MainUnitTest, WebCommandsOpenOnlyWebAddresses)
{
    click("dxbtnPHB");
    click("dxbtnVIP");
    click("dxbtnHelp");    // javascript: in config.ini
    click("dxbtnWebsite"); // no such key
    // Four clicks give two addresses. The ranking page goes through the community login with the
    // server's page as target; the VIP page is opened directly.
    ASSERT_EQ(m_platform.urls.opened().size(), 2);
    const QString sign = QString::fromLatin1(MakeSign("101X100001", QDate(2026, 12, 15), "secret"));
    EXPECT_EQ(
        m_platform.urls.opened()[0],
        QStringLiteral("http://c:8/community/api/loginCheck.php?uid=101X100001&username=%D5%C5%C8%FD&sign=") +
            sign + QStringLiteral("&targeturl=http://c:8/site1/rank.html?group=8"));
    EXPECT_EQ(m_platform.urls.opened()[1], QStringLiteral("http://c:8/community/vip.html?togo=53"));
}

TEST_F(MainUnitTest, ExternalProgramAsksOnceForItsPathAndRemembersIt)
{
    // The queued "No" serves the first question only. The second click is answered Yes, but no
    // file has been queued, so the file dialog counts as cancelled and nothing is started or
    // remembered.
    m_platform.messages.answerNext(MessageAnswer::No);
    click("dxtbTradeSoft");
    click("dxtbTradeSoft"); // Yes, then the file dialog is cancelled
    EXPECT_TRUE(m_platform.programs.started().isEmpty());
    EXPECT_TRUE(m_share.options().tradeProgramPath.isEmpty());
    ASSERT_EQ(m_platform.messages.shown().size(), 2);
    EXPECT_EQ(m_platform.messages.shown()[0].text,
              QStringLiteral("您还没有指定交易软件，是否现在进行手动选择？"));
    EXPECT_EQ(m_platform.messages.shown()[0].buttons, MessageButtons::YesNo);

    // The third click asks, receives this path and starts the program. The fourth starts it
    // without asking, which makes three questions and two starts in all.
    m_platform.fileDialogs.chooseNext(QStringLiteral("/opt/trade/trade"));
    click("dxtbTradeSoft");
    click("dxtbTradeSoft");
    EXPECT_EQ(m_platform.messages.shown().size(), 3);
    ASSERT_EQ(m_platform.programs.started().size(), 2);
    EXPECT_EQ(m_platform.programs.started()[1].program, QStringLiteral("/opt/trade/trade"));
    // Reading the file back while the window is still open shows that the path is stored at once
    // and not when the window closes.
    const Result<IniFile> settings = IniFile::load(settingsPath());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->readString(QStringLiteral("User"), QStringLiteral("Exchange"), {}),
              QStringLiteral("/opt/trade/trade"));

    // The quote program has a question, a file filter and a settings key of its own, so the path
    // remembered for the trading program does not answer for it.
    m_platform.fileDialogs.chooseNext(QStringLiteral("/opt/hq/hq"));
    click("dxtbHQExt");
    EXPECT_EQ(m_platform.messages.lastText(),
              QStringLiteral("您还没有指定外挂的行情软件，是否现在进行手动选择？"));
    EXPECT_EQ(m_platform.fileDialogs.asked().last().filter, QStringLiteral("行情软件(*.exe);;所有文件(*)"));
    EXPECT_EQ(IniFile::load(settingsPath())->readString(QStringLiteral("User"), QStringLiteral("HQExt"), {}),
              QStringLiteral("/opt/hq/hq"));
}

TEST_F(MainUnitTest, CalculatorAndEditorAreTheDesktopsOwn)
{
    // Nothing is installed yet, so the user gets a message that names a program that would do, and
    // nothing is started.
    click("dxbtnCalc");
    EXPECT_TRUE(m_platform.programs.started().isEmpty());
    EXPECT_TRUE(m_platform.messages.lastText().contains(QStringLiteral("没有找到计算器程序")));
    EXPECT_TRUE(m_platform.messages.lastText().contains(QStringLiteral("gnome-calculator")));

    // Both xcalc and kcalc are present and kcalc is started, although xcalc comes first in this
    // list: the window's own order of preference decides.
    m_installed = {QStringLiteral("xcalc"), QStringLiteral("kcalc"), QStringLiteral("mousepad")};
    click("dxbtnCalc");
    click("dxbtnNotepad");
    ASSERT_EQ(m_platform.programs.started().size(), 2);
    EXPECT_EQ(m_platform.programs.started()[0].program, QStringLiteral("/usr/bin/kcalc"));
    EXPECT_EQ(m_platform.programs.started()[1].program, QStringLiteral("/usr/bin/mousepad"));
}

TEST_F(MainUnitTest, NoticeLineRotatesAndOpensTheLinkShown)
{
    TMainForm& window = form();
    EXPECT_TRUE(window.lbPMD->text().isEmpty());
    // The lines are set after the window was built, so they have to be picked up at a later tick.
    m_share.site().setNoticeLines({QStringLiteral("第一条|http://n/1"), QStringLiteral("第二条"),
                                   QStringLiteral("第三条|javascript:alert(1)")});
    const auto clickNotice = [&window] {
        // The release is sent without a press before it; the label opens its link on the release
        // alone.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.lbPMD, &release);
    };
    clickNotice();
    EXPECT_TRUE(m_platform.urls.opened().isEmpty()) << "nothing shown yet";
    EXPECT_EQ(window.Timer.interval(), 5000);
    window.TimerTimer();
    window.TimerTimer();
    EXPECT_EQ(window.lbPMD->text(), QStringLiteral("第一条"));
    clickNotice();
    window.TimerTimer();
    EXPECT_EQ(window.lbPMD->text(), QStringLiteral("第三条"));
    // The third notice is shown like the others, but its javascript: address is refused, so the
    // list of opened addresses still holds one entry.
    clickNotice();
    EXPECT_EQ(m_platform.urls.opened(), QStringList{QStringLiteral("http://n/1")});
}

TEST_F(MainUnitTest, TrackStateIconFollowsOnlyZeroAndOne)
{
    TMainForm& window = form();
    EXPECT_EQ(window.ImageTrack->toolTip(), QStringLiteral("未登录高手跟踪服务器"));
    window.TrackStateMessage(1);
    EXPECT_EQ(window.ImageTrack->toolTip(), QStringLiteral("已经登录高手跟踪服务器"));
    // Values other than 0 and 1 leave the icon as it was, so after 1 the hint still says logged
    // in.
    window.TrackStateMessage(2);
    EXPECT_EQ(window.ImageTrack->toolTip(), QStringLiteral("已经登录高手跟踪服务器"));
    window.TrackStateMessage(0);
    EXPECT_EQ(window.ImageTrack->toolTip(), QStringLiteral("未登录高手跟踪服务器"));
}

TEST_F(MainUnitTest, RelaysAndOfferedTradesReachThePanel)
{
    TMainForm& window = form();
    QList<int> quotesDone;
    int refreshes = 0;
    QObject::connect(&window, &TMainForm::WM_QUOTES_DONE, &window,
                     [&quotesDone](int id) { quotesDone.append(id); });
    QObject::connect(&window, &TMainForm::WM_TRACK_REFRESH, &window, [&refreshes] { ++refreshes; });
    // The id must come out of the window's signal unchanged, and a refresh asked for by the
    // tracking page must be passed on once.
    window.QuotesDone(2);
    Q_EMIT window.FormTrack->trackRefreshRequested();
    EXPECT_EQ(quotesDone, QList<int>{2});
    EXPECT_EQ(refreshes, 1);

    // Starting from the tracking page shows that an offered trade brings the panel forward. The
    // signal carries side, code and price; the quantity of 100 is added by the window.
    click("dxBarBtnTrack");
    Q_EMIT window.FormTrack->tradeOffered(true, QStringLiteral("600519"), QStringLiteral("1680.50"));
    EXPECT_EQ(window.Panels->currentWidget(), m_panel);
    EXPECT_EQ(m_commands.calls, QStringList{QStringLiteral("Prefill sell 600519 1680.50 100")});
}

TEST_F(MainUnitTest, ExternalQuoteWindowIsFoundAndClosedWithTheWindow)
{
    // The quote window is registered before the main window is built, so it is there to be found
    // when the handle is asked for.
    m_platform.windows.addWindow(QStringLiteral("TMorlixeFlashHQ"), QStringLiteral("MorlixeFlashHQ"));
    TMainForm& window = form();
    EXPECT_NE(window.QuoteWindowHandle(), 0u);
    window.show();
    window.close();
    // Closing the main window asks the quote window to close exactly once, and addresses it by its
    // class name.
    ASSERT_EQ(m_platform.windows.closeRequests().size(), 1);
    EXPECT_EQ(m_platform.windows.closeRequests()[0].first, QStringLiteral("TMorlixeFlashHQ"));
}

TEST_F(MainUnitTest, MinimisingHidesToTheTrayOnlyWhereOneExists)
{
    for (const bool tray : {false, true}) {
        m_form.reset();
        // The window has to be rebuilt because the tray setting is fixed when it is made.
        TMainForm& window = form(tray);
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        // Qt still counts a minimised window as visible, so this tells a window hidden to the tray
        // from one that is merely minimised.
        EXPECT_EQ(window.isVisible(), !tray) << tray;
        // Without a tray the window is only minimised here, with one it is hidden as well; the
        // click must undo both.
        window.TrayIconClick();
        EXPECT_TRUE(window.isVisible()) << tray;
        EXPECT_FALSE(window.isMinimized()) << tray;
    }
}

TEST_F(MainUnitTest, TrayMenuShowsTheWindowAndEndsTheProgram)
{
    m_platform.windows.addWindow(QStringLiteral("TMorlixeFlashHQ"), QStringLiteral("MorlixeFlashHQ"));
    TMainForm& window = form(true);
    ASSERT_NE(window.TrayIcon, nullptr);
    ASSERT_EQ(window.TrayIcon->contextMenu(), window.TrayMenu);
    const QList<QAction*> actions = window.TrayMenu->actions();
    // The check on the count stops the test before the actions are used by position: 0 shows the
    // window and 1 ends the program.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("显示主窗口"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("退出"));

    window.show();
    window.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    // The window must really be hidden at this point, or the checks after the menu action would
    // prove nothing.
    ASSERT_FALSE(window.isVisible());
    actions[0]->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    // Ending from the tray closes the window as its close box does: the quote window is asked to go.
    window.hide();
    // The window is already hidden when the program is ended, so the request to the quote window
    // must not depend on the main window being on screen.
    actions[1]->trigger();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(m_platform.windows.closeRequests().size(), 1);
}

} // namespace
} // namespace morlix::test
