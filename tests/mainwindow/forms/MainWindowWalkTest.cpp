#include "ContestSignIn.h"
#include "FakePlatform.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "WaitUntil.h"
#include "app/PanelCommands.h"
#include "common/IniFile.h"
#include "mainwindow/forms/FlashHQUnit.h"
#include "mainwindow/forms/MainUnit.h"
#include "mainwindow/forms/RibbonBar.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"
#include "tracking/forms/TrackUnit.h"
#include "trading/forms/MainFuncUnit.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace morlix::test {
namespace {

constexpr int replyTimeoutMs = 15000;

// What a browser ends on after following an address: the last reply of its redirects.
struct Fetched
{
    int status = 0;
    QUrl finalUrl;
    QString body;
};

Fetched fetch(QNetworkAccessManager& network, const QString& address)
{
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    waitUntil([&reply] { return reply->isFinished(); }, replyTimeoutMs);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->url(),
            QString::fromUtf8(reply->readAll())};
}

// The signed-in main window as the client builds it: the real trading panel embedded, its commands
// behind the ribbon, every desktop service a recording fake, every dialog closed at once.
class MainWindowWalkTest : public ContestServerSuite
{
protected:
    void SetUp() override
    {
        // The community site's login bridge checks the sign against its own date.
        m_fakes.clock.set(QDateTime::currentDateTime());
        m_configPath = m_dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(layOutProgramFolder(*s_server, m_dir.path()));
        m_share = std::make_unique<GlobalShare>(m_dir.path());
        initialiseModules(m_share->site(), m_share->session(), m_configPath);

        TFormLogin login(m_fakes.platform(), m_service, LoginShare::from(*m_share),
                         portableProgramFolders(m_dir.filePath(QStringLiteral("morlix-client"))), nullptr);
        ASSERT_TRUE(signInAs(login, QStringLiteral("demo"), QStringLiteral("demo123"), m_fakes.messages,
                             replyTimeoutMs));
        ASSERT_TRUE(loadPanelConfig(*m_share, m_configPath, m_config));

        m_panel = new TFormMainFunc(m_fakes.platform(), m_service, TradingShare::from(*m_share),
                                    settingsPath(), m_config);
        m_commands = std::make_unique<PanelCommands>(*m_panel);
        m_window = std::make_unique<TMainForm>(MainFormContext{
            m_fakes.platform(), MainWindowShare::from(*m_share), m_configPath, settingsPath(), m_dir.path(),
            m_panel, *m_commands, [](const QString& name) { return QStringLiteral("/usr/bin/") + name; },
            [this](QDialog& dialog) {
                m_dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
                return int(QDialog::Rejected);
            },
            false});
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("morlix-client.ini")); }
    void click(const QString& button) { m_window->action(button)->trigger(); }

    // Every command on the ribbon, by button name, over all three tabs.
    QSet<QString> ribbonCommands() const
    {
        QSet<QString> names;
        for (const int tab : {TMainForm::TabMain, TMainForm::TabService, TMainForm::TabSystem}) {
            for (const QToolButton* button : m_window->Ribbon->buttons(tab))
                names.insert(button->objectName());
        }
        return names;
    }

    QString shownPanel() const
    {
        const QWidget* shown = m_window->Panels->currentWidget();
        if (shown == m_panel)
            return QStringLiteral("trading");
        if (shown == m_window->FormTrack)
            return QStringLiteral("track");
        if (shown == m_window->FormFlashHQ)
            return QStringLiteral("quotes");
        return QStringLiteral("?");
    }

    bool anyErrorShown() const
    {
        for (const FakeMessageBoxes::Shown& shown : m_fakes.messages.shown()) {
            if (shown.icon == MessageIcon::Error || shown.icon == MessageIcon::Warning)
                return true;
        }
        return false;
    }

    CurlServiceClient m_service;
    QTemporaryDir m_dir;
    QString m_configPath;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
    IniFile m_config;
    TFormMainFunc* m_panel = nullptr;
    std::unique_ptr<PanelCommands> m_commands;
    std::unique_ptr<TMainForm> m_window;
    QStringList m_dialogs;
};

TEST_F(MainWindowWalkTest, EveryRibbonCommandWorksAgainstTheContestServer)
{
    TFormMainFunc& panel = *m_panel;
    QSet<QString> walked;

    // Trading commands: the panel comes to the front on the command's page, and the page fills from
    // the server's replies (each grid is first set apart so that the reply shows).
    const struct
    {
        const char* button;
        const char* page;
        std::function<void()> setApart;
        std::function<bool()> filled;
    } trading[] = {
        // demo's four holdings under the header row
        {"dxbtnUserInfo", "Stock", [&] { panel.GridStock.setRowCount(1); },
         [&] { return panel.GridStock.rowCount() == 5 && !panel.GridStock.cell(0, 4).isEmpty(); }},
        {"dxbtnBuy", "Buy", [&] { panel.GridMoney.setCell(1, 2, QString()); },
         [&] {
             const QString funds =
                 panel.orderEntry().BuyPage()->findChild<QLabel*>(QStringLiteral("lbBuyMoney"))->text();
             return !funds.isEmpty() && funds == panel.GridMoney.cell(1, 2);
         }},
        {"dxbtnSale", "Sale", [&] { panel.GridSaleStocks.setCell(0, 1, QString()); },
         [&] { return panel.GridSaleStocks.cell(0, 1) == panel.GridStock.cell(0, 1); }},
        // no orders yet: the header and one empty row
        {"dxbtnUnlist", "TodayUnlist", [&] { panel.GridUnlist.setRowCount(5); },
         [&] { return panel.GridUnlist.rowCount() == 2 && !panel.GridUnlist.cell(0, 0).isEmpty(); }},
        {"dxBarBtnTodayEntrust", "TodayEntrust", [&] { panel.GridEntrust.setRowCount(5); },
         [&] { return panel.GridEntrust.rowCount() == 2 && !panel.GridEntrust.cell(0, 0).isEmpty(); }},
        {"dxbtnTodayDeal", "TodayDeal", [&] { panel.GridDeal.setRowCount(5); },
         [&] { return panel.GridDeal.rowCount() == 2 && !panel.GridDeal.cell(0, 0).isEmpty(); }},
    };
    for (const auto& step : trading) {
        click(QStringLiteral("dxBarBtnTrack"));
        step.setApart();
        click(QString::fromLatin1(step.button));
        EXPECT_EQ(shownPanel(), QStringLiteral("trading")) << step.button;
        EXPECT_EQ(panel.CurrentPage(), QString::fromLatin1(step.page)) << step.button;
        EXPECT_TRUE(waitUntil(step.filled, replyTimeoutMs)) << step.button;
        EXPECT_FALSE(anyErrorShown()) << step.button << ": " << m_fakes.messages.lastText().toStdString();
        walked.insert(QString::fromLatin1(step.button));
    }

    // Web commands: each opens one address on the contest server that a browser can load; the
    // bridged ones sign the user in to the community site and forward to their page.
    const QString community = UrlListValue(m_share->site().urls(), QStringLiteral("community"));
    const QString bridge = community + QStringLiteral("api/loginCheck.php?");
    const struct
    {
        const char* button;
        bool bridged;
        const char* pathEnd;
    } web[] = {
        {"dxbtnYjbg", true, "user/report.html"},
        {"dxbtnHomepage", true, "user/home.html"},
        {"dxbtnHistory", true, "user/history.html"},
        {"dxBarOrder", true, "user/userTrack.php"},
        {"dxtbSMS", true, "sms.html"},
        {"dxbtnPHB", true, "rank.html"},
        {"dxbtnGsccgk", true, "experts.html"},
        {"dxbtnHotStock", true, "hot.html"},
        {"dxbtnVIP", false, "vip.html"},
        {"dxbtnFree", false, "free.html"},
        {"dxbtnFreeRegister", false, "group.html"},
        {"dxbtnHelp", false, "help.html"},
        {"dxbtnWebsite", false, "/"},
    };
    QNetworkAccessManager browser;
    for (const auto& step : web) {
        const qsizetype opened = m_fakes.urls.opened().size();
        click(QString::fromLatin1(step.button));
        ASSERT_EQ(m_fakes.urls.opened().size(), opened + 1) << step.button;
        const QString address = m_fakes.urls.opened().last();
        const QUrl url(address);
        EXPECT_EQ(url.scheme(), QStringLiteral("http")) << step.button;
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << step.button;
        EXPECT_EQ(url.port(), s_server->port()) << step.button;
        EXPECT_EQ(address.startsWith(bridge), step.bridged) << step.button << ": " << address.toStdString();

        const Fetched page = fetch(browser, address);
        EXPECT_EQ(page.status, 200) << step.button << ": " << address.toStdString() << "\n"
                                    << page.body.toStdString();
        EXPECT_TRUE(page.finalUrl.path().endsWith(QString::fromLatin1(step.pathEnd)))
            << step.button << " ended on " << page.finalUrl.toString().toStdString();
        walked.insert(QString::fromLatin1(step.button));
    }

    // Panels, external programs, desktop tools and dialogs: each through its fake, none blocking.
    m_fakes.fileDialogs.chooseNext(QStringLiteral("/opt/trade/trade"));
    m_fakes.fileDialogs.chooseNext(QStringLiteral("/opt/hq/hq"));
    const struct
    {
        const char* button;
        QString effect;
    } tools[] = {
        {"dxbtnHQ", QStringLiteral("panel quotes")},
        {"dxBarBtnTrack", QStringLiteral("panel track")},
        {"dxtbTradeSoft", QStringLiteral("start /opt/trade/trade")},
        {"dxtbHQExt", QStringLiteral("start /opt/hq/hq")},
        {"dxbtnCalc", QStringLiteral("start /usr/bin/") + TMainForm::CalculatorPrograms.first()},
        {"dxbtnNotepad", QStringLiteral("start /usr/bin/") + TMainForm::TextEditorPrograms.first()},
        {"dxbtnOption", QStringLiteral("dialog morlix::TFormOption")},
        {"dxbtnServer", QStringLiteral("dialog morlix::TFormServerOption")},
        {"dxbtnAbout", QStringLiteral("dialog morlix::TFormAbout")},
    };
    for (const auto& step : tools) {
        const qsizetype started = m_fakes.programs.started().size();
        const qsizetype dialogs = m_dialogs.size();
        click(QString::fromLatin1(step.button));
        QString effect = QStringLiteral("panel ") + shownPanel();
        if (m_fakes.programs.started().size() > started)
            effect = QStringLiteral("start ") + m_fakes.programs.started().last().program;
        else if (m_dialogs.size() > dialogs)
            effect = QStringLiteral("dialog ") + m_dialogs.last();
        EXPECT_EQ(effect, step.effect) << step.button;
        walked.insert(QString::fromLatin1(step.button));
    }
    EXPECT_FALSE(anyErrorShown()) << m_fakes.messages.lastText().toStdString();

    EXPECT_EQ(walked, ribbonCommands()) << "the walk covers every ribbon command";
}

} // namespace
} // namespace morlix::test
