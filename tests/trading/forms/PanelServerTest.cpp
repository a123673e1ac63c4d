#include "ContestSignIn.h"
#include "FakePlatform.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "WaitUntil.h"
#include "common/Formats.h"
#include "common/IniFile.h"
#include "common/TradingCalendar.h"
#include "common/WorkerThreads.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteRowFacts.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"
#include "trading/Holdings.h"
#include "trading/OrderLists.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"
#include "trading/forms/MainFuncUnit.h"
#include "trading/forms/OrderCancelButtons.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

// The trading panel of a contestant signed in to the contest server, as a new user would be.
class PanelServerTest : public ContestServerSuite
{
protected:
    void SetUp() override { signIn(*s_server); }

    // Fetches the server's config.ini and signs in as demo through the login window, then opens the
    // trading panel. Called again after a restart of the server, which listens on a new port.
    void signIn(const ServerProcess& server)
    {
        m_panel.reset();
        m_loginJobs.reset();
        m_configPath = m_dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(layOutProgramFolder(server, m_dir.path()));
        m_share = std::make_unique<GlobalShare>(m_dir.path());
        initialiseModules(m_share->site(), m_share->session(), m_configPath);
        // They fetch the stock directory that the code lookups search.
        m_loginJobs = std::make_unique<WorkerThreads>();

        TFormLogin login(m_fakes.platform(), m_service, LoginShare::from(*m_share),
                         portableProgramFolders(m_dir.filePath(QStringLiteral("morlix-client"))),
                         m_loginJobs.get());
        ASSERT_TRUE(
            signInAs(login, QStringLiteral("demo"), QStringLiteral("demo123"), m_fakes.messages, 15000));
        ASSERT_TRUE(loadPanelConfig(*m_share, m_configPath, m_config));
        m_panel = std::make_unique<TFormMainFunc>(m_fakes.platform(), m_service, TradingShare::from(*m_share),
                                                  settingsPath(), m_config);
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("morlix-client.ini")); }

    CurlServiceClient m_service;
    QTemporaryDir m_dir;
    QString m_configPath;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
    std::unique_ptr<WorkerThreads> m_loginJobs;
    IniFile m_config;
    std::unique_ptr<TFormMainFunc> m_panel;
};

TEST_F(PanelServerTest, DemoSeesFundsHoldingsSellableStocksAndOrderLists)
{
    const int heldAtSignIn = m_panel->GridStock.rowCount() - 1;
    EXPECT_GT(heldAtSignIn, 0) << "demo starts with holdings";
    EXPECT_EQ(m_panel->lbStockCount->text(), QStringLiteral("股票个数：%1").arg(heldAtSignIn));

    m_panel->GridMoney.setCell(1, 2, QString());
    m_panel->CommandUserInfo();
    ASSERT_TRUE(waitUntil([&] { return !m_panel->GridMoney.cell(1, 2).isEmpty(); }, 15000));
    EXPECT_TRUE(m_panel->lbMarketValue->text().startsWith(QStringLiteral("市值合计：")));

    m_panel->GridMoney.setCell(1, 3, QString());
    m_panel->RequestMoney();
    ASSERT_TRUE(waitUntil([&] { return !m_panel->GridMoney.cell(1, 3).isEmpty(); }, 15000));
    EXPECT_GT(m_panel->GridMoney.cell(1, 3).toDouble(), 0.0);

    m_panel->CommandSale();
    ASSERT_TRUE(waitUntil([&] { return !m_panel->GridSaleStocks.cell(0, 1).isEmpty(); }, 15000));
    EXPECT_EQ(m_panel->GridSaleStocks.cell(0, 1), m_panel->GridStock.cell(0, 1));
    EXPECT_GT(m_panel->GridSaleStocks.cell(2, 1).toInt(), 0) << "bought the day before, so sellable";

    // Other tests on this server may have ordered already today, so the list may hold their orders.
    m_panel->GridEntrust.setRowCount(0);
    m_panel->CommandTodayEntrust();
    ASSERT_TRUE(waitUntil(
        [&] { return m_panel->GridEntrust.rowCount() != 0 || !m_fakes.messages.shown().isEmpty(); }, 15000));
    EXPECT_TRUE(m_fakes.messages.shown().isEmpty()) << m_fakes.messages.lastText().toStdString();
    ASSERT_GE(m_panel->GridEntrust.rowCount(), 2) << "the header and at least one row";
    if (m_panel->GridEntrust.rowCount() == 2 && m_panel->GridEntrust.cell(0, 1).isEmpty())
        EXPECT_TRUE(m_panel->GridEntrust.rowTexts(1).join(QString()).isEmpty()) << "no orders: one empty row";
    else
        for (int row = 1; row < m_panel->GridEntrust.rowCount(); ++row)
            EXPECT_FALSE(m_panel->GridEntrust.cell(0, row).isEmpty())
                << "every listed order has its contract";
}

// The row of the order with `contract` in an order grid; -1 when it is not listed.
int rowOfContract(const StringGrid& grid, const QString& contract)
{
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.cell(col(OrderColumn::Contract), row) == contract)
            return row;
    }
    return -1;
}

TEST_F(PanelServerTest, RestingBuyIsListedAndCancelledFromItsButton)
{
    if (inSettlementWindow(QDateTime::currentDateTime()))
        GTEST_SKIP() << "the contest server takes no orders during its settlement";

    // The held stocks' quotes arrive by the panel's own polling.
    StringGrid& hold = m_panel->quotes->GridHold;
    ASSERT_TRUE(waitUntil([&] { return !hold.cell(10, 1).isEmpty(); }, 15000));
    const QString code = hold.cell(0, 1);
    // Well below the best ask and inside the daily limit, so the order rests.
    const QString price = formatPrice(static_cast<int>(readDouble(hold.cell(10, 1)) * 92.0) / 100.0);

    OrderTicket buy;
    buy.side = OrderSide::Buy;
    buy.code = code;
    buy.name = hold.cell(1, 1);
    buy.priceText = price;
    buy.quantityText = QStringLiteral("100");
    buy.message = BuildOrderMessage(OrderKindBuy, code, buy.name, price, buy.quantityText);
    m_fakes.clock.advanceMs(2000);
    ASSERT_EQ(m_panel->sender().SendOrder(buy), SendOutcome::Sent);
    ASSERT_TRUE(waitUntil([&] { return !m_fakes.messages.shown().isEmpty(); }, 15000));
    ASSERT_EQ(m_fakes.messages.shown().last().icon, MessageIcon::Information)
        << m_fakes.messages.lastText().toStdString();

    m_panel->GridEntrust.setRowCount(5);
    m_panel->CommandTodayEntrust();
    ASSERT_TRUE(waitUntil([&] { return m_panel->GridEntrust.rowCount() != 5; }, 15000));
    const int row = m_panel->GridEntrust.rowCount() - 1;
    ASSERT_GE(row, 1);
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Code), row), code);
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Kind), row), QStringLiteral("买入"));
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Status), row), QStringLiteral("已报"));
    const QString contract = m_panel->GridEntrust.cell(col(OrderColumn::Contract), row);
    QPushButton* cancel = m_panel->entrustButtons->Button(row);
    ASSERT_NE(cancel, nullptr);

    const qsizetype shown = m_fakes.messages.shown().size();
    m_fakes.clock.advanceMs(2000);
    cancel->click();
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Status), row), QStringLiteral("撤单已提交"));
    EXPECT_EQ(m_panel->entrustButtons->Button(row), nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_fakes.messages.shown().size() > shown; }, 15000));
    EXPECT_EQ(m_fakes.messages.shown().last().icon, MessageIcon::Information)
        << m_fakes.messages.lastText().toStdString();

    m_panel->GridUnlist.setRowCount(5);
    m_panel->CommandUnlist();
    ASSERT_TRUE(waitUntil([&] { return m_panel->GridUnlist.rowCount() != 5; }, 15000));
    const int unlisted = rowOfContract(m_panel->GridUnlist, contract);
    EXPECT_TRUE(unlisted < 0 || !IsCancellable(m_panel->GridUnlist, unlisted))
        << "the cancelled order is no longer open";
}

// The contract number that the server's acceptance text names ("委托已受理，合同号：N").
QString acceptedContract(const QString& text)
{
    const QString marker = QStringLiteral("合同号：");
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : text.mid(at + marker.size()).trimmed();
}

// A server of its own, whose trading day moves on without touching the one the other tests share.
class PanelNextDayTest : public PanelServerTest
{
protected:
    static void SetUpTestSuite() { guiApplication(); }
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errors().toStdString();
        signIn(m_server);
    }

    ServerProcess m_server;
};

TEST_F(PanelNextDayTest, BuyIsFilledAndHeldThenPartSoldOnTheNextTradingDay)
{
    if (inSettlementWindow(QDateTime::currentDateTime()))
        GTEST_SKIP() << "the contest server takes no orders during its settlement";

    // A cheap share that demo does not hold yet, so its holding is this buy alone.
    QString code;
    for (const QString& candidate : {QStringLiteral("000002"), QStringLiteral("000001")}) {
        if (rowOfCode(m_panel->GridStock, candidate) < 0) {
            code = candidate;
            break;
        }
    }
    ASSERT_FALSE(code.isEmpty()) << "demo already holds every candidate";
    m_share->options().confirmOrders = false;

    // 买入: the code box looks the stock up and fills the price with the best ask, which crosses the
    // book, so the server fills the order at once.
    ASSERT_TRUE(waitUntil([&] { return m_share->stockDirectory().count() > 0; }, 15000));
    TOrderPage& buy = *m_panel->orderEntry().BuyPage();
    auto* btnBuy = buy.findChild<QPushButton*>(QStringLiteral("btnBuy"));
    m_panel->CommandBuy();
    buy.TypeCode(code);
    ASSERT_FALSE(buy.Ticket().name().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return buy.Ticket().quoteArrived(); }, 15000));
    ASSERT_GT(buy.Ticket().price(), 0.0);
    buy.TypeQuantity(QStringLiteral("200"));
    m_fakes.clock.advanceMs(2000);
    const qsizetype shownBeforeBuy = m_fakes.messages.shown().size();
    btnBuy->click();
    ASSERT_FALSE(btnBuy->isEnabled()) << "not sent: " << m_fakes.messages.lastText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return btnBuy->isEnabled(); }, 15000));
    ASSERT_GT(m_fakes.messages.shown().size(), shownBeforeBuy);
    const QString bought = m_fakes.messages.lastText();
    ASSERT_TRUE(bought.startsWith(QStringLiteral("委托已受理"))) << bought.toStdString();
    const QString contract = acceptedContract(bought);
    ASSERT_FALSE(contract.isEmpty()) << bought.toStdString();

    // 当日成交 lists the deal.
    m_panel->GridDeal.setRowCount(5);
    m_panel->CommandTodayDeal();
    ASSERT_TRUE(waitUntil([&] { return m_panel->GridDeal.rowCount() != 5; }, 15000));
    const int deal = rowOfContract(m_panel->GridDeal, contract);
    ASSERT_GE(deal, 1) << "the buy was not filled";
    EXPECT_EQ(m_panel->GridDeal.cell(col(OrderColumn::Code), deal), code);
    const int dealPrice = static_cast<int>(m_panel->GridDeal.rowTexts(0).indexOf(QStringLiteral("成交价格")));
    EXPECT_GT(readDouble(m_panel->GridDeal.cell(dealPrice, deal)), 0.0);

    // 用户信息 shows the new holding, not sellable before the next trading day.
    m_panel->GridStock.setRowCount(1);
    m_panel->CommandUserInfo();
    ASSERT_TRUE(waitUntil([&] { return rowOfCode(m_panel->GridStock, code) > 0; }, 15000));
    const int held = rowOfCode(m_panel->GridStock, code);
    EXPECT_EQ(m_panel->GridStock.cell(col(HoldingColumn::Quantity), held), QStringLiteral("200"));
    EXPECT_EQ(m_panel->GridStock.cell(col(HoldingColumn::Sellable), held), QStringLiteral("0"));

    // The next trading day: the server is stopped, its day advanced, started again, and demo signs in.
    m_server.stop();
    QString output;
    ASSERT_EQ(m_server.admin({QStringLiteral("advance-day")}, &output), 0) << output.toStdString();
    ASSERT_TRUE(m_server.start()) << m_server.errors().toStdString();
    signIn(m_server);
    if (HasFatalFailure())
        return;
    m_share->options().confirmOrders = false;
    TOrderPage& nextDay = *m_panel->orderEntry().SalePage();
    const auto sellable = [&nextDay] {
        return nextDay.findChild<QLabel*>(QStringLiteral("lbSaleNumber"))->text();
    };

    // 卖出 lists yesterday's buy as sellable; the stock is picked by its code once its quote is in.
    StringGrid& sale = m_panel->GridSaleStocks;
    sale.setRowCount(1);
    m_panel->CommandSale();
    ASSERT_TRUE(waitUntil([&] { return rowOfCode(sale, code) > 0; }, 15000));
    EXPECT_EQ(sale.cell(col(SaleColumn::Sellable), rowOfCode(sale, code)), QStringLiteral("200"));
    StringGrid& hold = m_panel->quotes->GridHold;
    ASSERT_TRUE(waitUntil(
        [&] {
            const int row = rowOfCode(hold, code);
            return row > 0 && !hold.cell(col(QuoteColumn::Bid), row).isEmpty();
        },
        15000));
    nextDay.TypeCode(code);
    EXPECT_EQ(sellable(), QStringLiteral("200"));
    ASSERT_GT(nextDay.Ticket().price(), 0.0) << "the best bid";

    nextDay.TypeQuantity(QStringLiteral("100"));
    m_fakes.clock.advanceMs(2000);
    const qsizetype shownBeforeSale = m_fakes.messages.shown().size();
    nextDay.findChild<QPushButton*>(QStringLiteral("btnSale"))->click();
    EXPECT_EQ(sellable(), QStringLiteral("100")) << "not sent: " << m_fakes.messages.lastText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_fakes.messages.shown().size() > shownBeforeSale; }, 15000));
    EXPECT_EQ(m_fakes.messages.shown().last().icon, MessageIcon::Information);
    EXPECT_TRUE(m_fakes.messages.lastText().startsWith(QStringLiteral("委托已受理")))
        << m_fakes.messages.lastText().toStdString();

    // The server's own figure, fetched afresh, has dropped by the shares sold.
    sale.setCell(col(SaleColumn::Sellable), rowOfCode(sale, code), QString());
    m_panel->CommandSale();
    ASSERT_TRUE(waitUntil(
        [&] {
            const int row = rowOfCode(sale, code);
            return row > 0 && !sale.cell(col(SaleColumn::Sellable), row).isEmpty();
        },
        15000));
    EXPECT_EQ(sale.cell(col(SaleColumn::Sellable), rowOfCode(sale, code)), QStringLiteral("100"));
    EXPECT_EQ(sellable(), QStringLiteral("100"));
}

} // namespace morlix::test
