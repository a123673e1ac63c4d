/*
 * Runs a TFormMainFunc against a fake clock, fake message boxes and a fake service client, and
 * checks its grids, labels, buttons and posted requests. The fixture fills the session profile,
 * builds the panel on it and moves the clock on. A test then calls a command or a request, finds
 * the post it caused by endpoint name, and answers it with a GBK body or a transport failure. The
 * request has to come first, since a reply is addressed by the index of its post. Panel and test
 * share the session, so some tests read results back from there too.
 */
#include "trading/forms/MainFuncUnit.h"
#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "startup/GlobalShare.h"
#include "support/FakePlatform.h"
#include "support/FakeServiceClient.h"
#include "trading/forms/FieldExplanUnit.h"
#include "trading/forms/MoneyGridDelegate.h"
#include "trading/forms/OrderCancelButtons.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"
#include "trading/forms/RightAlignedColumnsDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A reply body as the service sends it: GBK.
QByteArray gbk(const char* text)
{
    return toGbk(QString::fromUtf8(text));
}

// Each test gets a fresh panel with two holdings and its own temporary directory. The session is
// filled before the panel is built, because the first figures come from the profile without any
// request.
class MainFuncUnitTest : public ::testing::Test
{
protected:
    MainFuncUnitTest() : m_share(m_dir.path())
    {
        guiApplication();
        m_share.session().chooseServer(s("http://app/"));
        m_share.session().setUserId(s("U1"));
        TUserInfo profile;
        profile.InitialCapital = s("1000000");
        // The first value lands in GridMoney cell (1, 2) and also shows as the buy page's funds;
        // the second belongs to the row below. Grid cells are addressed column first, then row.
        profile.MoneyValues = {s("900000"), s("1000000")};
        // Two holdings give GridStock three rows with its header, but GridSaleStocks gets two:
        // 000001 has 0 in its fourth field, so 600000 is the one that can be sold.
        profile.Holdings = {s("600000,浦发银行,1000,1000,10.00,10.00"), s("000001,平安银行,200,0,5,5")};
        profile.PermittedKinds = s("A");
        m_share.session().setProfile(profile);
        // A Wednesday morning, well past the panel's first second.
        m_platform.clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        m_panel =
            std::make_unique<TFormMainFunc>(m_platform.platform(), m_service, TradingShare::from(m_share),
                                            m_dir.filePath(s("client.ini")), m_config);
        m_platform.clock.advanceMs(5000);
    }

    QString buyMoneyShown() const
    {
        // The label is found by its object name, and the result is dereferenced at once, so the
        // name here must match the one the page gives it.
        return m_panel->orderEntry().BuyPage()->findChild<QLabel*>(QStringLiteral("lbBuyMoney"))->text();
    }

    // The index of the last post to `endpoint`.
    qsizetype lastPost(const char* endpoint) const
    {
        // Searching from the end finds the newest request when an endpoint was asked several
        // times, so a reply goes to the request just made.
        for (qsizetype i = m_service.posts().size() - 1; i >= 0; --i) {
            if (m_service.posts().at(i).url == m_share.session().serviceUrl() + s(endpoint))
                return i;
        }
        // ASSERT macros need a void function, so the failure is recorded here and -1 goes back to
        // the caller.
        ADD_FAILURE() << "no post to " << endpoint;
        return -1;
    }

    QStringList postedEndpoints() const
    {
        QStringList endpoints;
        // The service URL is cut off by its length, which leaves the bare endpoint name, such as
        // "money.dll", in the order of sending.
        for (const FakeServiceClient::Post& post : m_service.posts())
            endpoints.append(post.url.mid(m_share.session().serviceUrl().size()));
        return endpoints;
    }

    // Declaration order matters: m_share takes the path of m_dir, and m_panel comes last so that
    // it is destroyed first, while the session, service and clock handed to it still exist.
    QTemporaryDir m_dir;
    GlobalShare m_share;
    FakePlatform m_platform;
    FakeServiceClient m_service;
    IniFile m_config;
    std::unique_ptr<TFormMainFunc> m_panel;
};

TEST_F(MainFuncUnitTest, CreationFillsFundsAndHoldingsFromTheProfile)
{
    EXPECT_EQ(m_panel->CurrentPage(), s("Stock"));
    EXPECT_EQ(m_panel->GridMoney.cell(1, 2), s("900000"));
    EXPECT_EQ(m_panel->GridStock.rowCount(), 3);
    // Index 0 holds the header text, so a code's position in this list is also its row number in a
    // grid with a header.
    EXPECT_EQ(m_panel->HoldingCodes(), (QStringList{s("股票代码"), s("600000"), s("000001")}));
    EXPECT_EQ(m_panel->lbStockCount->text(), s("股票个数：2"));
    EXPECT_EQ(m_panel->lbHint->text(), s("点击行情栏及买五卖五区的买卖价格可快速进行买卖"));

    auto* delegate = qobject_cast<MoneyGridDelegate*>(m_panel->viewMoney->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The grid keeps the raw "900000"; grouping and decimals are added by the delegate when it is
    // drawn. The model leaves the header out, so its rows count one less than the grid's.
    EXPECT_EQ(delegate->cellText(m_panel->viewMoney->model()->index(1, 1)), s("900,000.00"))
        << "model row 1 is grid row 2";
    auto* holdings = qobject_cast<RightAlignedColumnsDelegate*>(m_panel->viewStock->itemDelegate());
    ASSERT_NE(holdings, nullptr);
    EXPECT_TRUE(holdings->alignmentOf(1).testFlag(Qt::AlignLeft)) << "names";
    EXPECT_TRUE(holdings->alignmentOf(2).testFlag(Qt::AlignRight)) << "figures";
    for (const char* page : {"Stock", "TodayEntrust", "TodayDeal", "Buy", "Sale", "TodayUnlist"}) {
        m_panel->ShowPage(s(page));
        EXPECT_EQ(m_panel->CurrentPage(), s(page));
    }
}

TEST_F(MainFuncUnitTest, CommandsShowTheirPageAndSendTheirRequests)
{
    // Endpoints are listed in the order they must be posted, because the comparison below is
    // between ordered lists: the two list commands ask for their list first and the funds second.
    const struct
    {
        void (TFormMainFunc::*command)();
        const char* page;
        QStringList endpoints;
    } commands[] = {
        {&TFormMainFunc::CommandUserInfo, "Stock", {s("userinfo.dll")}},
        {&TFormMainFunc::CommandBuy, "Buy", {s("money.dll")}},
        {&TFormMainFunc::CommandSale, "Sale", {s("stocks.dll")}},
        {&TFormMainFunc::CommandUnlist, "TodayUnlist", {s("entrust.dll")}},
        {&TFormMainFunc::CommandTodayEntrust, "TodayEntrust", {s("entrust.dll"), s("money.dll")}},
        {&TFormMainFunc::CommandTodayDeal, "TodayDeal", {s("deal.dll"), s("money.dll")}},
    };
    for (const auto& c : commands) {
        // Clearing the posts makes index 0 the first request of this command, which the userid
        // check below relies on.
        m_service.clear();
        (m_panel.get()->*c.command)();
        EXPECT_EQ(m_panel->CurrentPage(), s(c.page));
        EXPECT_EQ(postedEndpoints(), c.endpoints) << c.page;
        EXPECT_EQ(m_service.field(0, s("userid")), s("U1"));
    }
    m_service.clear();
    m_panel->CommandUnlist();
    m_panel->CommandTodayEntrust();
    // Both commands post to entrust.dll, and the type field tells them apart: 1 for the list of
    // orders that can be cancelled, 0 for the day's orders.
    EXPECT_EQ(m_service.field(0, s("type")), s("1"));
    EXPECT_EQ(m_service.field(1, s("type")), s("0"));
    m_panel->CommandUserInfo();
    EXPECT_EQ(m_service.field(lastPost("userinfo.dll"), s("login")), s("0"));
    m_panel->RequestStocks();
    EXPECT_EQ(m_service.field(lastPost("stocks.dll"), s("compress")), s("1"));
}

// A failed userinfo request tells the user, while money and stocks requests fail without a
// message. In both cases the grids keep what they last showed, so a bad reply can't blank the
// account.
TEST_F(MainFuncUnitTest, FailedOrDamagedAccountRepliesKeepTheGrids)
{
    const QStringList money = m_panel->GridMoney.columnTexts(1);
    const QStringList stock = m_panel->GridStock.rowTexts(1);

    m_panel->RequestUserInfo(m_share.session().userId());
    m_service.failTransport(lastPost("userinfo.dll"), 7);
    ASSERT_EQ(m_platform.messages.shown().size(), 1);
    EXPECT_EQ(m_platform.messages.shown().at(0).caption, s("提示信息"));
    EXPECT_EQ(m_platform.messages.shown().at(0).icon, MessageIcon::Information);
    m_panel->RequestUserInfo(m_share.session().userId());
    m_service.reply(lastPost("userinfo.dll"), gbk("1:账户不存在"));
    EXPECT_EQ(m_platform.messages.lastText(), s("账户不存在"));
    m_panel->RequestUserInfo(m_share.session().userId());
    // This body stops inside its second money figure and has no holdings part. Had it been
    // applied, GridMoney cell (1, 2) would show 800000, which the column comparison at the end
    // would catch.
    m_service.reply(lastPost("userinfo.dll"), gbk("0:1,免费赛,A,1000000|800000,10"));
    EXPECT_EQ(m_share.session().profile().MoneyValues.size(), 2) << "a cut profile is not read";

    // Three kinds of bad body: a refusal, a success mark followed by something that is no figure,
    // and a success mark followed by nothing.
    for (const char* body : {"1:error", "0:abc", "0:"}) {
        m_panel->RequestMoney();
        m_service.reply(lastPost("money.dll"), QByteArray(body));
        m_panel->RequestStocks();
        m_service.reply(lastPost("stocks.dll"), QByteArray(body));
    }
    m_panel->RequestMoney();
    m_service.failTransport(lastPost("money.dll"), 28);
    // The three messages are those of the userinfo requests: the transport failure, the refusal
    // and the cut profile. The six bad bodies and the failed money request added none.
    EXPECT_EQ(m_platform.messages.shown().size(), 3) << "money and stocks fail silently";
    EXPECT_EQ(m_panel->GridMoney.columnTexts(1), money);
    EXPECT_EQ(m_panel->GridStock.rowTexts(1), stock);
    EXPECT_EQ(m_panel->GridSaleStocks.rowCount(), 2);
}

TEST_F(MainFuncUnitTest, AccountRepliesUpdateFundsHoldingsAndTotals)
{
    m_panel->RequestMoney();
    // The two figures go to rows 2 and 3 as sent, and the first one also reaches the label of the
    // buy page, so both places have to be updated together.
    m_service.reply(lastPost("money.dll"), "0:500.00,1234567.89");
    EXPECT_EQ(m_panel->GridMoney.cell(1, 2), s("500.00"));
    EXPECT_EQ(m_panel->GridMoney.cell(1, 3), s("1234567.89"));
    EXPECT_EQ(buyMoneyShown(), s("500.00"));

    StringGrid& hold = m_panel->quotes->GridHold;
    hold.setRowCount(2);
    // The quote row goes in before the profile arrives, because name and market value are taken
    // from it: 100 shares × the last price 8.00 = 800.00, not 100 × the 7 in the profile.
    hold.setRowTexts(1, {s("000002"), s("万科A"), s("1.00"), s("8.00")});
    m_panel->RequestUserInfo(m_share.session().userId());
    m_service.reply(lastPost("userinfo.dll"),
                    gbk("0:1,免费赛,A,1000000|800000,1000000|000002,万科,100,100,7,7"));
    EXPECT_EQ(m_panel->GridMoney.cell(1, 2), s("800000"));
    EXPECT_EQ(m_panel->lbStockCount->text(), s("股票个数：1"));
    EXPECT_EQ(m_panel->GridStock.cell(1, 1), s("万科A")) << "the quote's name";
    EXPECT_EQ(m_panel->lbMarketValue->text(), s("市值合计：800.00元"));
    EXPECT_EQ(m_panel->HoldingCodes(), (QStringList{s("股票代码"), s("000002")}));

    m_panel->RequestStocks();
    // The sellable list names 600000, which the last profile did not, and the holding codes then
    // include it. The closing "|" must not produce an empty row: two records and the header make
    // three.
    m_service.reply(lastPost("stocks.dll"), gbk("0:000002,万科,100,7.00|600000,浦发银行,300,9.8|"));
    EXPECT_EQ(m_panel->GridSaleStocks.rowCount(), 3);
    EXPECT_EQ(m_panel->HoldingCodes(), (QStringList{s("股票代码"), s("000002"), s("600000")}));
}

TEST_F(MainFuncUnitTest, SellPageFollowsTheServersSellableList)
{
    TOrderPage& sale = *m_panel->orderEntry().SalePage();
    const auto shown = [&sale](const char* name) {
        return sale.findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    // The command has already posted its stocks request, but the reply is held back, so the page
    // first works from the profile's 1000 shares. The reply then has to change a stock that is
    // already chosen.
    m_panel->CommandSale();
    sale.TypeCode(s("600000"));
    ASSERT_EQ(shown("lbSaleNumber"), s("1000"));

    // A sell cancelled elsewhere gives shares back; a stock bought the day before joins the list.
    m_service.reply(lastPost("stocks.dll"), gbk("0:600000,浦发银行,600,10.00|000002,万科A,100,7.00|"));
    EXPECT_EQ(shown("lbSaleNumber"), s("600")) << "the chosen stock shows the server's figure";
    sale.TypeCode(s("万科"));
    EXPECT_EQ(shown("lbSaleName"), s("万科A")) << "the lookup knows the new stock";
    EXPECT_EQ(shown("lbSaleNumber"), s("100"));
}

TEST_F(MainFuncUnitTest, HoldingsRowShowsItsQuoteAndBook)
{
    StringGrid& hold = m_panel->quotes->GridHold;
    // The quote rows stand in the opposite order to the holdings: 600000 is row 1 there and row 2
    // here. A selection passed on by row number would land on 000001.
    hold.setRowCount(3);
    hold.setRowTexts(1, {s("000001"), s("平安银行")});
    hold.setRowTexts(2, {s("600000"), s("浦发银行")});
    // Starting from the temporary tab makes the switch to the held stocks' tab visible.
    m_panel->quotes->pageHQ->setCurrentWidget(m_panel->quotes->tabTemp);
    m_panel->GridStockSelectCell(1);
    EXPECT_EQ(hold.currentRow(), 2) << "found by code";
    EXPECT_EQ(m_panel->quotes->pageHQ->currentWidget(), m_panel->quotes->tabHold);
}

TEST_F(MainFuncUnitTest, OrderListsOfferCancelAndCancelSendsOnce)
{
    m_panel->CommandTodayEntrust();
    // Records are separated by ";" and fields by ",". The fourth field is the kind of order: r is
    // shown as 买入, and d marks a cancel, which can't be cancelled in turn.
    m_service.reply(lastPost("entrust.dll"), gbk("0:1001,600000,浦发银行,r,10.50,1000,09:31:00,,,已报;"
                                                 "1002,000001,平安银行,c,5.00,100,09:32:00,,,已报;"
                                                 "1003,000001,平安银行,d,5.00,100,09:33:00,,,已报"));
    OrderCancelButtons& buttons = *m_panel->entrustButtons;
    ASSERT_EQ(m_panel->GridEntrust.rowCount(), 4);
    ASSERT_NE(buttons.Button(1), nullptr);
    ASSERT_NE(buttons.Button(2), nullptr);
    EXPECT_EQ(buttons.Button(3), nullptr) << "a reported cancel has no button";
    EXPECT_EQ(m_panel->GridEntrust.cell(3, 1), s("买入"));

    m_service.clear();
    buttons.Button(1)->click();
    ASSERT_EQ(postedEndpoints(), QStringList{s("wt.dll")});
    // A cancel travels as an order of kind d: code, name, market, kind of security, price and
    // quantity of the original order, then its number, 1001, which says which order is meant.
    EXPECT_EQ(m_service.field(0, s("msg")), s("d,600000,浦发银行,SH,A,10.50,1000,1001"));
    EXPECT_EQ(m_panel->GridEntrust.cell(9, 1), s("撤单已提交"));
    // The button goes and the status changes on the click, before any reply has arrived, so a
    // second click can't send the same cancel again.
    EXPECT_EQ(buttons.Button(1), nullptr);

    // 800 ms is less than the second that must lie between orders, and a cancel counts as an
    // order. A cancel held back this way leaves its button and status as they were, so the user
    // can try again.
    m_platform.clock.advanceMs(800);
    buttons.Button(2)->click();
    EXPECT_EQ(m_service.posts().size(), 1) << "within a second of the last order";
    EXPECT_EQ(m_platform.messages.lastText(), s("您的委托过于频繁，请稍后再试！"));
    EXPECT_NE(buttons.Button(2), nullptr);
    EXPECT_EQ(m_panel->GridEntrust.cell(9, 2), s("已报"));

    m_platform.clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 30)));
    // The extra five seconds rule out the one-second limit as the cause, so the message must come
    // from the settlement hours; 15:30 lies between 15:00 and 16:30.
    m_platform.clock.advanceMs(5000);
    buttons.Button(2)->click();
    EXPECT_EQ(m_service.posts().size(), 1) << "settlement time";
    EXPECT_EQ(m_platform.messages.lastText(), s("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
    EXPECT_NE(buttons.Button(2), nullptr);

    m_panel->RequestEntrusts(s("0"));
    // Unlike the funds grid, an order list is emptied when its request fails, and its cancel
    // buttons go with the rows they belonged to.
    m_service.failTransport(lastPost("entrust.dll"), 7);
    EXPECT_EQ(m_platform.messages.shown().last().icon, MessageIcon::Error);
    EXPECT_EQ(m_panel->GridEntrust.rowCount(), 2) << "header and one empty row";
    EXPECT_EQ(buttons.Button(1), nullptr);
}

// The order and deal lists get their views when their page is first shown, shown at once, or when
// their list is asked for without the page; a list that arrives then gets its cancel buttons.
TEST_F(MainFuncUnitTest, ListPagesGetTheirViewsWhenFirstNeeded)
{
    // isVisible is true only when the parents are shown too, so the panel has to be on screen for
    // the check of the deal view.
    m_panel->show();
    EXPECT_EQ(m_panel->viewDeal, nullptr);
    EXPECT_EQ(m_panel->unlistButtons, nullptr);
    m_panel->CommandTodayDeal();
    ASSERT_NE(m_panel->viewDeal, nullptr);
    EXPECT_TRUE(m_panel->viewDeal->isVisible());

    // Asking for the list has to create its view and buttons although another page is open, and
    // must not switch to the list's page.
    m_panel->RequestEntrusts(s("1"));
    m_service.reply(lastPost("entrust.dll"), gbk("0:1001,600000,浦发银行,r,10.50,1000,09:31:00,,,已报"));
    ASSERT_NE(m_panel->unlistButtons, nullptr);
    EXPECT_NE(m_panel->unlistButtons->Button(1), nullptr);
    EXPECT_EQ(m_panel->CurrentPage(), s("TodayDeal"));
}

TEST_F(MainFuncUnitTest, RefusedCancelIsListedBelowTheServersOrders)
{
    m_panel->CommandTodayEntrust();
    m_service.reply(lastPost("entrust.dll"), gbk("0:1001,600000,浦发银行,r,10.50,1000,09:31:00,,,已报"));
    m_panel->entrustButtons->Button(1)->click();
    m_service.reply(lastPost("wt.dll"), gbk("1:该委托已成交，不能撤单"));

    EXPECT_EQ(m_platform.messages.lastText(), s("该委托已成交，不能撤单"));
    QAbstractItemModel& refused = *m_panel->viewRefused->model();
    // The model counts no header row, so one refused cancel is one row; column 1 holds the stock
    // code and column 5 the service's reason.
    ASSERT_EQ(refused.rowCount(), 1);
    EXPECT_EQ(refused.headerData(5, Qt::Horizontal).toString(), s("原因"));
    EXPECT_EQ(refused.index(0, 1).data().toString(), s("600000"));
    EXPECT_EQ(refused.index(0, 5).data().toString(), s("该委托已成交，不能撤单"));
    EXPECT_EQ(m_panel->GridEntrust.cell(9, 1), s("撤单已提交")) << "the list is not fetched again by itself";
}

TEST_F(MainFuncUnitTest, FieldExplanationOpensOnClickAndClosesOnEscape)
{
    m_panel->show();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the release straight to the label and returns when it has been handled,
    // so the popup can be looked up at once.
    QCoreApplication::sendEvent(m_panel->lbFieldExplan, &release);
    auto* popup = m_panel->findChild<TFormFieldExplan*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), QSize(538, 300));
    EXPECT_EQ(TFormFieldExplan::Lines().size(), 15);
    // QPointer turns null when its object is deleted, which a plain pointer would not show.
    QPointer<TFormFieldExplan> watch(popup);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &escape);
    // No event loop runs in the test, so a deletion put off with deleteLater has to be carried out
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "deleted on close";
}

} // namespace
} // namespace morlix::test
