/*
 * Signs in to a contest server, triggers the ribbon commands by button name and compares what each
 * one causes with a table row. Three tables are walked in turn: trading commands must bring up
 * their page and refill it from the server, web commands must open an address that loads, and the
 * remaining ones must show a panel, start a program or open a dialog. Effects are read back from
 * the fakes and the window of the fixture. Each step adds its button to one set, which at the end
 * must equal the set read from the ribbon itself.
 */
#include "SignedInWindow.h"
#include "WaitUntil.h"
#include "mainwindow/forms/FlashHQUnit.h"
#include "mainwindow/forms/MainUnit.h"
#include "mainwindow/forms/RibbonBar.h"
#include "tracking/forms/TrackUnit.h"
#include "trading/forms/MainFuncUnit.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"

#include <QAction>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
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

// Blocks until the reply finishes or the timeout passes. When no HTTP response came at all, the
// status attribute is unset and toInt() turns it into 0, so a caller comparing with 200 fails
// without a separate error path.
Fetched fetch(QNetworkAccessManager& network, const QString& address)
{
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    waitUntil([&reply] { return reply->isFinished(); }, replyTimeoutMs);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->url(),
            QString::fromUtf8(reply->readAll())};
}

class MainWindowWalkTest : public SignedInWindowTest
{
protected:
    void SetUp() override
    {
        // The community site's login bridge checks the sign against its own date.
        m_fakes.clock.set(QDateTime::currentDateTime());
        signIn(*s_server, {});
    }

    // Goes through the QAction, not a mouse click. trigger() does nothing on a disabled action, so
    // such a command shows up as a missing effect in the step that clicked it.
    void click(const QString& button) { m_window->action(button)->trigger(); }

    // Every command on the ribbon, by button name, over all three tabs.
    QSet<QString> ribbonCommands() const
    {
        QSet<QString> names;
        for (const int tab : {TMainForm::TabMain, TMainForm::TabService, TMainForm::TabSystem}) {
            // A set, so a command that sits on two tabs counts once.
            for (const QToolButton* button : m_window->Ribbon->buttons(tab))
                names.insert(button->objectName());
        }
        return names;
    }

    // Compares widget pointers. Any other widget yields "?", which matches no expected name and so
    // fails the comparison.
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
        // Looks through the whole recorded list, which the walk never clears: a warning raised in
        // one step also fails the checks of the steps after it.
        for (const FakeMessageBoxes::Shown& shown : m_fakes.messages.shown()) {
            if (shown.icon == MessageIcon::Error || shown.icon == MessageIcon::Warning)
                return true;
        }
        return false;
    }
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
             // setApart has blanked this GridMoney cell, so label and cell could agree by both
             // being empty; the isEmpty() test makes the wait last until real funds arrive.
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
    // The row order matters: dxbtnSale compares its grid with GridStock, which dxbtnUserInfo has
    // refilled earlier in the same walk.
    for (const auto& step : trading) {
        // Puts the tracking window in front first, so that finding "trading" afterwards is the
        // doing of the command under test and not left over from the previous step.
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
    // One manager for all pages, so cookies set during one fetch are kept for the next, as in a
    // browser session.
    QNetworkAccessManager browser;
    for (const auto& step : web) {
        // Counted before the click to prove that exactly one address was opened. The check is an
        // ASSERT because last() would otherwise return the address of an earlier step.
        const qsizetype opened = m_fakes.urls.opened().size();
        click(QString::fromLatin1(step.button));
        ASSERT_EQ(m_fakes.urls.opened().size(), opened + 1) << step.button;
        const QString address = m_fakes.urls.opened().last();
        const QUrl url(address);
        EXPECT_EQ(url.scheme(), QStringLiteral("http")) << step.button;
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << step.button;
        EXPECT_EQ(url.port(), s_server->port()) << step.button;
        // Works both ways: a bridged command must use the login bridge, and a plain one must not.
        EXPECT_EQ(address.startsWith(bridge), step.bridged) << step.button << ": " << address.toStdString();

        const Fetched page = fetch(browser, address);
        EXPECT_EQ(page.status, 200) << step.button << ": " << address.toStdString() << "\n"
                                    << page.body.toStdString();
        // finalUrl is the address after redirects. A bridged command starts at api/loginCheck.php,
        // so it can only end on, say, rank.html if the bridge accepted the sign and forwarded.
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
        // The panel is the fallback when neither a program nor a dialog was added. If
        // dxtbTradeSoft did nothing, the effect would read "panel track", left by dxBarBtnTrack
        // before it, and differ from the expected "start /opt/trade/trade".
        QString effect = QStringLiteral("panel ") + shownPanel();
        if (m_fakes.programs.started().size() > started)
            effect = QStringLiteral("start ") + m_fakes.programs.started().last().program;
        else if (m_dialogs.size() > dialogs)
            effect = QStringLiteral("dialog ") + m_dialogs.last();
        EXPECT_EQ(effect, step.effect) << step.button;
        walked.insert(QString::fromLatin1(step.button));
    }
    EXPECT_FALSE(anyErrorShown()) << m_fakes.messages.lastText().toStdString();

    // Equality catches both directions: a ribbon button without a table row, and a row whose
    // button is no longer on the ribbon.
    EXPECT_EQ(walked, ribbonCommands()) << "the walk covers every ribbon command";
}

} // namespace
} // namespace morlix::test
