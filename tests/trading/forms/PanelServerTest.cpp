#include "FakePlatform.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "WaitUntil.h"
#include "common/Formats.h"
#include "common/IniFile.h"
#include "common/TradingCalendar.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "service/CurlServiceClient.h"
#include "settings/MorlixServers.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"
#include "trading/OrderLists.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"
#include "trading/forms/MainFuncUnit.h"
#include "trading/forms/OrderCancelButtons.h"
#include "webcontent/vurHTTP.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

// The trading panel of a contestant signed in to the contest server, as a new user would be.
class PanelServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        guiApplication();
        s_server = new ServerProcess;
        ASSERT_TRUE(s_server->start()) << s_server->errors().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        m_configPath = m_dir.filePath(QStringLiteral("config.ini"));
        TzypHTTP http(0);
        const Result<bool> fetched =
            http.DownloadToFile(s_server->baseUrl() + QStringLiteral("config.ini"), m_configPath);
        ASSERT_TRUE(fetched.ok() && fetched.value()) << http.LastError().toStdString();
        QFile::copy(QStringLiteral(MORLIX_SOURCE_DIR "/assets/login.jpg"),
                    m_dir.filePath(QStringLiteral("login.jpg")));
        m_share = std::make_unique<GlobalShare>(m_dir.path());
        initialiseModules(*m_share, m_configPath);

        TFormLogin login(m_fakes.platform(), m_service, *m_share,
                         LoginPaths{m_dir.path(), m_configPath, settingsPath()}, nullptr);
        login.cbbUserName->setEditText(QStringLiteral("demo"));
        login.EditPassword->setText(QStringLiteral("demo123"));
        login.btnLogin->click();
        waitUntil([&] { return login.state() == LoginState::Idle || login.state() == LoginState::Done; },
                  15000);
        ASSERT_EQ(login.state(), LoginState::Done) << m_fakes.messages.lastText().toStdString();

        Result<std::unique_ptr<TMorlixServers>> quoteServers =
            TMorlixServers::Create(m_configPath, QStringLiteral("HQ"));
        ASSERT_TRUE(quoteServers.ok()) << quoteServers.error().toStdString();
        m_share->QuoteServerList = std::move(quoteServers).value();
        const Result<IniFile> config = IniFile::load(m_configPath);
        ASSERT_TRUE(config.ok());
        m_config = config.value();
        m_panel = std::make_unique<TFormMainFunc>(m_fakes.platform(), m_service, *m_share, settingsPath(),
                                                  m_config);
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("morlix-client.ini")); }

    static ServerProcess* s_server;
    CurlServiceClient m_service;
    QTemporaryDir m_dir;
    QString m_configPath;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
    IniFile m_config;
    std::unique_ptr<TFormMainFunc> m_panel;
};

ServerProcess* PanelServerTest::s_server = nullptr;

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

    m_panel->GridEntrust.setRowCount(5);
    m_panel->CommandTodayEntrust();
    ASSERT_TRUE(waitUntil(
        [&] { return m_panel->GridEntrust.rowCount() != 5 || !m_fakes.messages.shown().isEmpty(); }, 15000));
    EXPECT_TRUE(m_fakes.messages.shown().isEmpty()) << m_fakes.messages.lastText().toStdString();
    EXPECT_EQ(m_panel->GridEntrust.rowCount(), 2) << "no orders yet: the header and one empty row";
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

} // namespace morlix::test
