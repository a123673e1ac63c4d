/*
 * Tests how the buy and sell pages of TOrderEntry turn picks, quotes and typed text into orders,
 * and how funds and sellable shares follow. The pages share the grids, the quote area and one
 * OrderSender with the fixture. A test picks a stock, enters price and quantity and submits; an
 * order that passes its checks is posted and takes its amount from the shown figures at once, and
 * the reply, a refresh or a lost connection then settles that change. Many expectations depend on
 * the order of these steps and on the fake clock, since orders need a second between them.
 */
#include "FakePlatform.h"
#include "FakeServiceClient.h"
#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/HQThread.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteRequest.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "startup/GlobalShare.h"
#include "trading/OrderSender.h"
#include "trading/forms/ConfirmUnit.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace morlix::test {
namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a stock directory record: the code, three spaces, the name in a field of eight GBK bytes,
// then the initials. A Chinese character takes two bytes, so 浦发银行 fills the field and 万科A (5
// bytes) gets three spaces. Names must not be longer than eight bytes.
QByteArray directoryEntry(const char* code, const char* name, const char* initials = "XX")
{
    QByteArray gbkName = toGbk(s(name));
    gbkName.append(QByteArray(8 - gbkName.size(), ' '));
    return QByteArray(code) + "   " + gbkName + initials;
}

// Quote row: code, name, change %, last, change, bid, ask, lots, turnover, open, previous close.
QStringList quoteRow(const char* code, const char* name, const char* bid, const char* ask,
                     const char* prevClose)
{
    // The last price is set equal to the ask and the open equal to the previous close, so these
    // pairs can't be told apart by value in a test.
    return {s(code), s(name),  s("0"),   s(ask),       s("0"),      s(bid),
            s(ask),  s("100"), s("0.1"), s(prevClose), s(prevClose)};
}

// The twenty book slots of a stock whose best levels hold 800 (bid) and 500 (ask) shares.
QByteArray bookSlots(const char* bid, const char* ask)
{
    // Each level is a price and a volume, so ten levels make twenty slots: asks from level 5 down
    // to 1, then bids from 1 up to 5. The levels of one side share one price; level 1 differs by
    // its volume. The last slot has no comma after it, because a caller may append its own end
    // mark.
    QByteArray slots;
    for (int level = 5; level >= 1; --level)
        slots += QByteArray(ask) + ',' + (level == 1 ? "500" : "100") + ',';
    for (int level = 1; level <= 5; ++level)
        slots += QByteArray(bid) + ',' + (level == 1 ? "800" : "100") + (level == 5 ? "" : ",");
    return slots;
}

// What the one-shot poll of a looked-up stock hands back: its quote with its book.
QuotePollResult lookupReply(quint64 generation, const char* code, const char* name, const char* bid,
                            const char* ask, const char* prevClose)
{
    const QByteArray record = QByteArray(code) + ',' + toGbk(s(name)) + ",0," + ask + ",0," + bid + ',' +
                              ask + ",100,0.1," + prevClose + ',' + prevClose + ',' + bookSlots(bid, ask);
    // The list starts with an empty entry, the same shape TemporaryQuoteCodes returns, where index
    // 0 stands for the grid's header row.
    const QByteArray codes = JoinQuoteCodes({QString(), s(code)});
    QuotePollResult result;
    result.ListId = TOrderPage::LookupListId;
    // The serial carries the ticket generation for which the lookup was started; the page compares
    // it with its present one to recognise a reply that came too late.
    result.serial = generation;
    result.codeText = codes;
    // The record goes through the real reply parser, so the rows have the form the page gets in
    // use. If parsing fails, the expectation records it and the result goes back with ok false and
    // no rows.
    Result<QList<QuoteRow>> rows = ProcessQuoteReply(record + ';', codes);
    EXPECT_TRUE(rows) << code;
    result.ok = bool(rows);
    if (rows)
        result.rows = std::move(rows.value());
    return result;
}

// Sets up both order pages in a shown window, with funds of 100000, two holdings, four quotes with
// books, and a clock at 10:00 on a trading day. Confirmation is off, so that Submit does not open
// a modal dialog unless a test wants one.
class OrderEntryTest : public ::testing::Test
{
protected:
    OrderEntryTest()
    {
        guiApplication();
        fake.clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); // a Wednesday
        TUserInfo profile;
        // A covers the shares and Z the warrant 580001; these are the letters that later appear in
        // the order messages.
        profile.PermittedKinds = s("AZ");
        share.session().setProfile(profile);
        share.options().confirmOrders = false;
        share.stockDirectory().setItems(
            {directoryEntry("600000", "浦发银行", "PFYH"), directoryEntry("000002", "万科A"),
             directoryEntry("600036", "招商银行"), directoryEntry("000001", "平安银行"),
             directoryEntry("580001", "某某权证"), directoryEntry("600519", "贵州茅台")});
        // Column 1, row 2 holds the funds an order may use. The order pages read it from here, and
        // each buy is taken off it here.
        GridMoney.setCell(1, 2, s("100000"));

        // Holdings: 000001 first in the sellable list but second in the quote grid.
        GridStock.setRowCount(3);
        GridStock.setRowTexts(1, {s("000001"), s("1000"), s("1000"), s("1000"), s("9.00")});
        GridStock.setRowTexts(2, {s("600000"), s("500"), s("500"), s("500"), s("9.50")});
        GridSaleStocks.setRowCommaText(0, s("股票代码,股票名称,可卖数量,买入价"));
        GridSaleStocks.setRowCount(3);
        GridSaleStocks.setRowTexts(1, {s("000001"), s("平安银行"), s("1000"), s("9.00")});
        GridSaleStocks.setRowTexts(2, {s("600000"), s("浦发银行"), s("500"), s("9.50")});
        quotes.GridHold.setRowCount(5);
        quotes.GridHold.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
        quotes.GridHold.setRowTexts(2, quoteRow("000001", "平安银行", "12.01", "12.02", "12.00"));
        quotes.GridHold.setRowTexts(3, quoteRow("600036", "招商银行", "35.10", "35.20", "35.00"));
        quotes.GridHold.setRowTexts(4, quoteRow("600519", "贵州茅台", "1300.00", "1300.50", "1260.00"));
        for (int row = 1; row < quotes.GridHold.rowCount(); ++row) {
            const QByteArray bid = quotes.GridHold.cell(col(QuoteColumn::Bid), row).toLatin1();
            const QByteArray ask = quotes.GridHold.cell(col(QuoteColumn::Ask), row).toLatin1();
            // The book hangs on the code cell of its row. The two arrays named above must outlive
            // this call, as bookSlots reads them through bare pointers.
            quotes.GridHold.setAttachment(
                col(QuoteColumn::Code), row,
                std::make_shared<THQBuySale>(bookSlots(bid.constData(), ask.constData())));
        }
        for (StringGrid* book : {&quotes.GridBuySaleHold, &quotes.GridBuySaleTemp}) {
            // The row just above the separator is ask level 1 and the one just below is bid level
            // 1, with the same 500 and 800 shares as bookSlots gives them.
            book->setCell(col(BookColumn::Volume), bookSeparatorRow - 1, s("500"));
            book->setCell(col(BookColumn::Volume), bookSeparatorRow + 1, s("800"));
        }

        // The context hands over the fixture's own grids, quotes and sender, so a test can change
        // a grid and then tell the entry about it. The two callbacks take the place of the panel:
        // one records the page asked for, the other reports the page that is open.
        entry = std::make_unique<TOrderEntry>(OrderEntryContext{
            platform,
            {share.stockDirectory(), share.session(), share.options(), share.quoteSources().choice()},
            settingsPath,
            GridMoney,
            GridStock,
            GridSaleStocks,
            quotes,
            sender,
            [this](const QString& name) { page = name; },
            [this] { return page; }});
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(entry->BuyPage());
        layout->addWidget(entry->SalePage());
        layout->addWidget(&quotes);
        window.resize(1400, 700);
        // Focus, key and mouse checks need widgets that are shown and laid out, so the pages and
        // the quote area sit in a real window.
        window.show();
        fake.clock.advanceMs(1001); // the sender refuses any order in its first second
    }

    ~OrderEntryTest() override
    {
        // Adding quotes to the layout made the window its parent, yet it is a member of the
        // fixture. Taking it out first keeps the window from ever deleting it; the entry goes
        // next, while the grids and the sender it refers to still exist.
        quotes.setParent(nullptr);
        entry.reset();
    }

    TOrderPage& buy() { return *entry->BuyPage(); }
    TOrderPage& sale() { return *entry->SalePage(); }
    template <typename T> T* control(TOrderPage& orderPage, const char* name)
    {
        return orderPage.findChild<T*>(QString::fromLatin1(name));
    }
    QString text(TOrderPage& orderPage, const char* name) { return control<QLabel>(orderPage, name)->text(); }

    // The held quote row of `code` clicked at `price`, as a click on a quote price does.
    void fillBuy(int holdRow, const char* price, const char* quantity)
    {
        // Held rows are 1 for 600000, 2 for 000001, 3 for 600036 and 4 for 600519. The quote is at
        // hand here, so price and limits are known at once and no lookup reply is needed.
        const QuoteRowFacts row = quoteRowFacts(quotes.GridHold, holdRow);
        buy().FillFromQuote(row, readPrice(price));
        buy().TypeQuantity(s(quantity));
    }
    void fillSale(int saleRow, const char* quantity)
    {
        // Rows here are those of the sellable list, 1 for 000001 and 2 for 600000, the reverse of
        // the first two held quote rows.
        sale().ChooseSaleRow(saleRow);
        sale().TypeQuantity(s(quantity));
    }
    static double readPrice(const char* text) { return QString::fromLatin1(text).toDouble(); }
    QString lastMessage() const { return fake.messages.lastText(); }
    qsizetype posts() const { return service.posts().size(); }
    // Answers the confirmation dialog that the next order opens.
    void answerConfirmation(bool ok, bool dontConfirm, QString* priceLine = nullptr)
    {
        // Must be called before Submit: the modal dialog blocks there, and the zero timer fires
        // inside the dialog's own event loop. The lambda copies the pointer, not the string, so
        // the caller's priceLine has to live until Submit returns.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TFormConfirm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), s("委托确认"));
            EXPECT_EQ(dialog->size(), QSize(398, 172));
            if (priceLine)
                *priceLine = dialog->lbPrice->text();
            // The box is ticked before the button is clicked, because the click ends the dialog.
            dialog->cbDontConfirm->setChecked(dontConfirm);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    }

    // Members are built from top to bottom and several use earlier ones: platform needs fake,
    // settingsPath and share need folder, sender needs service and the clock. The entry is last,
    // as it refers to nearly everything above it.
    FakePlatform fake;
    Platform platform = fake.platform();
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("morlix-client.ini"));
    GlobalShare share{folder.path()};
    // The first number is the count of columns, the second that of rows, with the header as row 0.
    StringGrid GridMoney{2, 15};
    StringGrid GridStock{5, 1};
    StringGrid GridSaleStocks{4, 1};
    FakeServiceClient service;
    OrderSender sender{
        service, fake.clock, fake.messages, [] {
            // The account comes from a callback, so the sender asks for it when it needs it and
            // does not depend on a copy made at the start.
            return OrderSender::Account{s("http://svc/"), s("7X42"), toGbk(s("张三")), 3, nullptr};
        }};
    QWidget window;
    TQuoteArea quotes{fake.clock};
    QString page = s("Stock");
    std::unique_ptr<TOrderEntry> entry;
};

TEST_F(OrderEntryTest, ALateQuoteOfThePreviousStockFillsNothingAndThePollsFollowTheNewOne)
{
    entry->ShowBuyPage();
    buy().TypeCode(s("600000"));
    // The generation of the first pick is kept so that its reply can be delivered after the second
    // pick has made it stale.
    const quint64 first = buy().Ticket().generation();
    buy().TypeCode(s("000001"));
    ASSERT_EQ(buy().Ticket().name(), s("平安银行"));
    EXPECT_EQ(entry->TemporaryQuoteCodes(), QStringList({QString(), s("000001")}));

    // The slow reply for 600000 arrives after the pick of 000001.
    buy().LookupQuoteFetched(lookupReply(first, "600000", "浦发银行", "9.99", "10.00", "10.00"));
    EXPECT_TRUE(quotes.GridTemp.cell(0, 1).isEmpty()) << "the temporary grid took the late reply";
    EXPECT_FALSE(buy().Ticket().quoteArrived());
    EXPECT_EQ(buy().Ticket().price(), 0.0);
    EXPECT_TRUE(text(buy(), "lbBuyZTJ").isEmpty());
    EXPECT_EQ(entry->TemporaryQuoteCodes(), QStringList({QString(), s("000001")}));

    // Until its own quote is in, the order cannot go, whatever price is typed.
    buy().TypeQuantity(s("100"));
    // The price is typed before the quote arrives. The order is still refused, since without the
    // quote there are no limits to check it against, and later the quote must fill the limits but
    // leave this price alone.
    buy().TypePrice(12.0);
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("该股票的行情尚未到达，请稍后再委托！"));
    EXPECT_EQ(posts(), 0);

    buy().LookupQuoteFetched(
        lookupReply(buy().Ticket().generation(), "000001", "平安银行", "12.01", "12.02", "12.00"));
    EXPECT_EQ(quotes.GridTemp.cell(0, 1), s("000001"));
    // 12.00 × 1.10 = 13.20, worked out from the previous close and not from the bid or ask.
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), s("13.20"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 12.0) << "a typed price stays when the quote arrives";
    buy().Submit();
    ASSERT_EQ(posts(), 1) << lastMessage().toStdString();
    // The price goes out without trailing zeros, 12 and not 12.00, and the market SZ belongs to
    // the code 000001.
    EXPECT_EQ(service.field(0, s("msg")), s("r,000001,平安银行,SZ,A,12,100"));
}

TEST_F(OrderEntryTest, ANewStockForgetsTheLastOnesPriceAndLimitsWhileTheQuoteServersAreSilent)
{
    // Filling from a held row first gives the page a price and limits that the next stock could
    // wrongly inherit: 10.00 × 1.10 = 11.00.
    fillBuy(1, "10.00", "100");
    ASSERT_EQ(text(buy(), "lbBuyZTJ"), s("11.00"));
    // The warrant is picked; no quote server answers.
    buy().TypeCode(s("580001"));
    EXPECT_EQ(buy().Ticket().code(), s("580001"));
    EXPECT_EQ(text(buy(), "lbBuyName"), s("某某权证"));
    EXPECT_EQ(buy().Ticket().price(), 0.0);
    EXPECT_TRUE(text(buy(), "lbBuyZTJ").isEmpty());
    EXPECT_EQ(text(buy(), "lbBuyNumber"), s("0股"));
    buy().TypeQuantity(s("100"));
    // Enter in the quantity box submits, so the missing quote has to stop this way in as well as
    // the button.
    QTest::keyClick(control<QLineEdit>(buy(), "EditBuyNumber"), Qt::Key_Return);
    EXPECT_EQ(lastMessage(), s("该股票的行情尚未到达，请稍后再委托！"));
    EXPECT_EQ(posts(), 0);

    // A quote poll of the held stocks that lists it brings the quote at last.
    quotes.GridHold.setRowTexts(3, quoteRow("580001", "某某权证", "0.122", "0.123", "0.120"));
    // List 0 is that of the held stocks. The entry looks for the ticket's code in the grid just
    // polled, and the ask, 0.123, becomes the price because the user has typed none.
    entry->QuotesDone(0);
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 0.123);
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), s("不限"));
}

TEST_F(OrderEntryTest, ACodeTypedOnTheSellPageThatIsNotHeldIsRefused)
{
    fillSale(2, "100");
    ASSERT_EQ(sale().Ticket().code(), s("600000"));
    // The ticket takes over the typed code but drops name, price and sellable quantity, so nothing
    // of 600000 can be sold under the new code.
    sale().TypeCode(s("601988"));
    EXPECT_EQ(sale().Ticket().code(), s("601988"));
    EXPECT_TRUE(text(sale(), "lbSaleName").isEmpty());
    EXPECT_EQ(sale().Ticket().price(), 0.0);
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("0"));
    sale().TypeQuantity(s("100"));
    sale().Submit();
    EXPECT_EQ(lastMessage(), s("您没有该股票，不能卖出！"));
    EXPECT_EQ(posts(), 0);

    // Typed key by key: "6" alone matches 600000, yet the keys that follow stay in the code box.
    auto* code = control<QLineEdit>(sale(), "EditSaleCode");
    // The box is cleared and focused so that the keys arrive one at a time, unlike TypeCode, which
    // sets the whole text at once.
    code->clear();
    code->setFocus();
    QTest::keyClicks(code, s("601988"));
    EXPECT_EQ(window.focusWidget(), code);
    EXPECT_EQ(code->text(), s("601988"));
    EXPECT_EQ(control<QDoubleSpinBox>(sale(), "EditSalePrice")->value(), 0.0);
    sale().Submit();
    EXPECT_EQ(lastMessage(), s("您没有该股票，不能卖出！"));
    EXPECT_EQ(posts(), 0);
}

TEST_F(OrderEntryTest, InitialsTypedKeyByKeyGoOnAfterTheirStockWasPicked)
{
    buy().FocusCode();
    auto* code = control<QLineEdit>(buy(), "EditBuyCode");
    // "PF" alone finds 浦发银行 and the box shows its code; "YH" goes on with the initials.
    QTest::keyClicks(code, s("PFYH"));
    // The box shows the code while the typed initials are remembered separately; otherwise the
    // next key would be added to "600000".
    EXPECT_EQ(code->text(), s("600000"));
    EXPECT_EQ(buy().Ticket().code(), s("600000"));
    EXPECT_EQ(text(buy(), "lbBuyName"), s("浦发银行"));
    EXPECT_EQ(window.focusWidget(), code) << "a pick by typing leaves the focus where the keys go";

    // A key that leads the initials nowhere shows them as typed, with no stock.
    QTest::keyClicks(code, s("Z"));
    // The remembered keys come back with the new one added, which gives PFYHZ and not 600000Z. The
    // picked stock is dropped, as no entry matches any longer.
    EXPECT_EQ(code->text(), s("PFYHZ"));
    EXPECT_TRUE(buy().Ticket().code() == s("PFYHZ") && text(buy(), "lbBuyName").isEmpty());
}

// Two sells of 300 and 200 from 1000 shares are out when a refresh arrives. The count of orders
// sent when the refresh was asked decides which of them its figure already covers; a later refusal
// may give back just what is still taken off on top of that figure.
TEST_F(OrderEntryTest, ARefusalGivesBackWhatThatOrderStillTakesWhateverArrivedMeanwhile)
{
    struct Case
    {
        const char* name;
        // The sellable shares of 000001 that a stocks.dll refresh reports, asked between the two sells.
        const char* refreshed;
        bool firstAccepted;
        bool secondAccepted;
        const char* shownAfterRefresh;
        const char* shownAtEnd;
    };
    // In the first case the refresh says 700, minus the 200 sent later is 500, and the refusal
    // makes it 700 again. In the second it says 1000, minus 200 is 800; the late refusal of the
    // first sell adds nothing, since its 300 were back in the 1000 already.
    const Case cases[] = {
        // The refresh counts the first sell; the second is refused and gives its 200 back.
        {"second refused", "700", true, false, "500", "700"},
        // The service refused the first before the refresh: its shares are back in the refresh already.
        {"first refused before the refresh", "1000", false, true, "800", "800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by both cases, so the sellable figure left by the previous one has
        // to be put back.
        GridSaleStocks.setCell(2, 1, s("1000"));
        fillSale(1, "300");
        sale().Submit();
        // Read between the two sells: the first counts as known to the refresh, the second does
        // not.
        const quint64 asked = entry->OrdersSent();
        fake.clock.advanceMs(1500);
        sale().TypeQuantity(s("200"));
        sale().Submit();
        ASSERT_EQ(text(sale(), "lbSaleNumber"), s("500"));
        // Posts pile up over the cases, so the index of this case's first sell is counted back
        // from the end.
        const qsizetype first = posts() - 2;

        GridSaleStocks.setCell(2, 1, s(c.refreshed));
        entry->SaleStocksRefreshed(asked);
        EXPECT_EQ(text(sale(), "lbSaleNumber"), s(c.shownAfterRefresh));
        service.reply(first, toGbk(c.firstAccepted ? s("0:委托已受理") : s("1:可卖数量不足")));
        service.reply(first + 1, toGbk(c.secondAccepted ? s("0:委托已受理") : s("1:可卖数量不足")));
        EXPECT_EQ(text(sale(), "lbSaleNumber"), s(c.shownAtEnd));
        EXPECT_EQ(GridSaleStocks.cell(2, 1), s(c.shownAtEnd));
        // More than a second must pass, or the next case's first sell would be refused as too
        // frequent.
        fake.clock.advanceMs(1500);
    }
}

TEST_F(OrderEntryTest, ABuyRefusedAfterAFundsRefreshTakesBackOnlyItsOwnAmount)
{
    fillBuy(1, "10.00", "1000");
    buy().Submit();
    ASSERT_EQ(posts(), 1) << lastMessage().toStdString();
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,浦发银行,SH,A,10,1000"));
    // 1000 × 10.00 × 1.002 = 10020.00 taken at once.
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(text(buy(), "lbBuyMoney"), s("89980"));
    // 89980 / (10.00 × 1.002) = 8980.04, rounded down to whole hundreds: 8900.
    EXPECT_EQ(text(buy(), "lbBuyNumber"), s("8900"));
    EXPECT_FALSE(control<QPushButton>(buy(), "btnBuy")->isEnabled());
    EXPECT_TRUE(buy().Ticket().quantityText().isEmpty());

    // Enter in the quantity box follows the disabled button while the buy is out.
    fake.clock.advanceMs(1500);
    buy().TypeQuantity(s("100"));
    QTest::keyClick(control<QLineEdit>(buy(), "EditBuyNumber"), Qt::Key_Return);
    EXPECT_EQ(posts(), 1);

    // A funds refresh asked before the buy went: the buy still takes its amount on top of it.
    GridMoney.setCell(1, 2, s("100500"));
    // 0 means that no order had gone out when these funds were asked for, so the buy is not in
    // them yet: 100500 - 10020 = 90480.
    entry->FundsRefreshed(0);
    EXPECT_EQ(text(buy(), "lbBuyMoney"), s("90480"));

    // A sell goes out as well; the buy is refused while it is out.
    fillSale(1, "300");
    sale().Submit();
    ASSERT_EQ(posts(), 2);
    EXPECT_EQ(service.field(1, s("msg")), s("c,000001,平安银行,SZ,A,12.01,300"));
    // The refusal gives back the buy's 10020 and brings the funds to 100500, the refreshed figure,
    // not the 100000 from before the order. The sell that is still out keeps its 300 shares: 1000
    // - 300 = 700.
    service.reply(0, toGbk(s("1:可用资金不足")));
    EXPECT_EQ(lastMessage(), s("可用资金不足"));
    EXPECT_EQ(fake.messages.shown().last().icon, MessageIcon::Error);
    EXPECT_EQ(GridMoney.cell(1, 2), s("100500"));
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("700"));
    EXPECT_TRUE(control<QPushButton>(buy(), "btnBuy")->isEnabled());
    // The waiting cursor must go although another order is still unanswered.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    service.reply(1, toGbk(s("1:可卖数量不足")));
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("1000"));
    EXPECT_EQ(GridMoney.cell(1, 2), s("100500"));
    // Both refusals are listed, and the header makes it three rows.
    EXPECT_EQ(sender.RefusedOrders().rowCount(), 3);
}

// An order that went out and got no answer may stand: giving its funds or shares back would invite
// the same order again. The figures keep the change and the service is asked for its own; an order
// that never reached the service gives its change back as a refusal does.
TEST_F(OrderEntryTest, AnUnansweredOrderKeepsItsChangeAndAsksForTheServicesFigures)
{
    // Counts how often the entry asks for fresh figures; an order that surely never arrived must
    // not raise it.
    int doubts = 0;
    QObject::connect(entry.get(), &TOrderEntry::figuresInDoubt, entry.get(), [&doubts] { ++doubts; });
    fillBuy(1, "10.00", "1000");
    buy().Submit();
    fake.clock.advanceMs(1500);
    fillSale(1, "300");
    sale().Submit();
    ASSERT_EQ(posts(), 2);

    // The request went out but its answer was lost. The 10020 stay taken off, and the buy button
    // is free again.
    service.loseReply(0);
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(text(buy(), "lbBuyMoney"), s("89980"));
    EXPECT_TRUE(control<QPushButton>(buy(), "btnBuy")->isEnabled());
    EXPECT_EQ(doubts, 1);
    service.loseReply(1);
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("700"));
    EXPECT_EQ(doubts, 2);
    EXPECT_TRUE(lastMessage().contains(s("可能已被受理"))) << lastMessage().toStdString();

    fake.clock.advanceMs(1500);
    fillBuy(1, "10.00", "1000");
    buy().Submit();
    ASSERT_EQ(posts(), 3);
    // The second buy comes on top of the first, which still counts: 89980 - 10020 = 79960.
    EXPECT_EQ(GridMoney.cell(1, 2), s("79960"));
    // No connection was made, so the service can't have the order. Its own 10020 come back, those
    // of the unanswered first buy do not, and there is no doubt to report.
    service.failTransport(2, 7, 404, s("can't connect"));
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(doubts, 2);
}

// An accepted order makes its change final. One held back by the time rules posts nothing, changes
// no figure and keeps what was typed, so the user can submit it again later.
TEST_F(OrderEntryTest, AcceptedOrderKeepsTheChangeAndTooFrequentOrSettlementChangesNothing)
{
    fillBuy(1, "10.00", "1000");
    buy().Submit();
    service.reply(0, toGbk(s("0:委托已受理")));
    EXPECT_EQ(lastMessage(), s("委托已受理"));
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));

    // 800 ms after the last order falls within the one-second limit.
    fake.clock.advanceMs(800);
    fillBuy(1, "10.00", "100");
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("您的委托过于频繁，请稍后再试！"));

    // Five more seconds take the one-second limit out of play, so that 15:30, inside the
    // settlement hours, is the sole reason for the refusal.
    fake.clock.advanceMs(5000);
    fake.clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 30)));
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
    fillSale(1, "300");
    sale().Submit();
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(buy().Ticket().quantityText(), s("100"));
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("1000"));
}

TEST_F(OrderEntryTest, AFailedCheckShowsItsMessageAndMovesTheFocus)
{
    // 150 is no multiple of 100, so the quantity check fails and the focus goes to the box that
    // has to be corrected.
    fillBuy(1, "10.00", "150");
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("委托数量必须大于0且为100的整数倍，请重新输入委托数量！"));
    EXPECT_EQ(window.focusWidget(), control<QLineEdit>(buy(), "EditBuyNumber"));

    // Enter in the price box moves on to the quantity.
    auto* price = control<QDoubleSpinBox>(buy(), "EditBuyPrice");
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), control<QLineEdit>(buy(), "EditBuyNumber"));

    buy().TypeQuantity(s("100"));
    // 10.00 × 1.10 = 11.00. A typed price equal to the upper limit is refused as well, and the
    // focus then moves to the price box, not the quantity box where Enter was pressed.
    price->setValue(11.0); // the upper limit, as typed
    EXPECT_EQ(buy().Ticket().priceSource(), PriceSource::Typed);
    QTest::keyClick(control<QLineEdit>(buy(), "EditBuyNumber"), Qt::Key_Return);
    EXPECT_EQ(lastMessage(), s("委托价格超出了涨跌幅限制，请重新输入！"));
    EXPECT_EQ(window.focusWidget(), price);
    EXPECT_EQ(posts(), 0);
}

TEST_F(OrderEntryTest, APriceTypedKeyByKeyIsThePriceOfTheOrder)
{
    fillBuy(1, "10.00", "100");
    auto* price = control<QDoubleSpinBox>(buy(), "EditBuyPrice");
    price->setFocus();
    // The old price is selected so that the first key replaces it. On the way to 10.55 the box
    // holds 1, 10 and 10.5, and none of these steps may reformat the text or stay behind as the
    // order's price.
    price->selectAll();
    QTest::keyClicks(price, s("10.55"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 10.55) << price->text().toStdString();
    buy().Submit();
    ASSERT_EQ(posts(), 1) << lastMessage().toStdString();
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,浦发银行,SH,A,10.55,100"));
}

TEST_F(OrderEntryTest, QuantitiesGoOutAsPlainDigitsAndPricesAbove1000AreKept)
{
    // A sign is refused, although a plain number conversion would read "+100" as 100.
    fillBuy(1, "10.00", "+100");
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("委托数量必须大于0且为100的整数倍，请重新输入委托数量！"));
    // Blanks around the number and leading zeros are accepted but not sent: " 0100 " goes out as
    // 100.
    buy().TypeQuantity(s(" 0100 "));
    buy().Submit();
    ASSERT_EQ(posts(), 1);
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,浦发银行,SH,A,10,100"));
    service.reply(0, toGbk(s("0:委托已受理")));

    // 贵州茅台 at 1300.50, limits 1386.00 and 1134.00.
    fake.clock.advanceMs(1500);
    // 100 × 1300.50 × 1.002 = 130310.10 is more than the fixture's 100000, so the funds are raised
    // first. Passing the present order count says that the new figure covers the orders already
    // sent.
    GridMoney.setCell(1, 2, s("200000"));
    entry->FundsRefreshed(entry->OrdersSent());
    fillBuy(4, "1300.50", "100");
    // A spin box cuts a value to its range, so the range has to reach beyond 1000 for this price
    // to survive.
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(buy(), "EditBuyPrice")->value(), 1300.5);
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), s("1386.00"));
    buy().Submit();
    ASSERT_EQ(posts(), 2) << lastMessage().toStdString();
    EXPECT_EQ(service.field(1, s("msg")), s("r,600519,贵州茅台,SH,A,1300.5,100"));
}

// 76800 × 10.49 = 805632.00 would fit into 806982.74, but with the fee it is 807243.264 and does
// not. The buyable quantity is therefore 806982.74 / (10.49 × 1.002), about 76775, rounded down to
// 76700.
TEST_F(OrderEntryTest, TheBuyableQuantityLeavesRoomForTheFee)
{
    GridMoney.setCell(1, 2, s("806982.74"));
    entry->FundsRefreshed(entry->OrdersSent());
    fillBuy(1, "10.49", "76800");
    EXPECT_EQ(text(buy(), "lbBuyNumber"), s("76700"));
    buy().Submit();
    EXPECT_EQ(lastMessage(), s("您的委托数量超过了可买数量，请重新输入！"));
    buy().TypeQuantity(s("76700"));
    // The clock has not moved since the failed check, so a check that fails must not start the
    // one-second wait.
    buy().Submit();
    EXPECT_EQ(posts(), 1) << lastMessage().toStdString();
    // 806982.74 - 76700 × 10.49 × 1.002, without the binary noise of the difference.
    EXPECT_EQ(GridMoney.cell(1, 2), s("790.574"));
}

TEST_F(OrderEntryTest, WarrantPriceKeepsThreeDecimalsOnTheWireAndInTheConfirmation)
{
    share.options().confirmOrders = true;
    quotes.GridTemp.setRowTexts(1, quoteRow("580001", "某某权证", "0.122", "0.123", "0.120"));
    // The row is taken from the temporary grid, as the warrant is not among the held quotes of the
    // fixture.
    buy().FillFromQuote(quoteRowFacts(quotes.GridTemp, 1), 0.123);
    buy().TypeQuantity(s("1000"));
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), QString()); // a warrant has no limits
    QString priceLine;
    // Must be set up before Submit, which does not return until the dialog is answered.
    answerConfirmation(true, false, &priceLine);
    buy().Submit();
    // Three decimals are kept, as two would show 0.12; the quantity is grouped for reading here,
    // while the message to the service has plain digits.
    EXPECT_EQ(priceLine, s("价格：0.123；数量：1,000股"));
    ASSERT_EQ(posts(), 1) << lastMessage().toStdString();
    EXPECT_EQ(service.field(0, s("msg")), s("r,580001,某某权证,SH,Z,0.123,1000"));
    // 1000 × 0.123 × 1.0015 = 123.1845.
    EXPECT_EQ(GridMoney.cell(1, 2), s("99876.8155"));
    EXPECT_TRUE(share.options().confirmOrders);
}

// The tick box counts whichever button closes the dialog: the order is dropped, but the choice is
// applied to the running options and written to the settings file.
TEST_F(OrderEntryTest, TickedCancelSendsNothingButSwitchesConfirmationOff)
{
    share.options().confirmOrders = true;
    fillSale(2, "100");
    answerConfirmation(false, true);
    sale().Submit();
    EXPECT_EQ(posts(), 0);
    EXPECT_FALSE(share.options().confirmOrders);
    const Result<IniFile> settings = IniFile::load(settingsPath);
    ASSERT_TRUE(settings);
    // The default passed here is true, so a setting that was never written would make the check
    // fail.
    EXPECT_FALSE(settings->readBool(s("User"), s("EntrustConfirm"), true));

    // No dialog from now on.
    sale().Submit();
    EXPECT_EQ(posts(), 1);
}

TEST_F(OrderEntryTest, ChoosingASellableStockFindsItsQuoteRowByCode)
{
    sale().ChooseSaleRow(1); // 000001 is row 2 of the quote grid
    EXPECT_EQ(control<QLineEdit>(sale(), "EditSaleCode")->text(), s("000001"));
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("1000"));
    // A sell starts from the bid, 12.01, not the ask. The limits come from the previous close:
    // 12.00 × 1.10 = 13.20 and 12.00 × 0.90 = 10.80.
    EXPECT_DOUBLE_EQ(sale().Ticket().price(), 12.01);
    EXPECT_EQ(text(sale(), "lbSaleZTJ"), s("13.20"));
    EXPECT_EQ(text(sale(), "lbSaleDTJ"), s("10.80"));
    EXPECT_EQ(quotes.GridHold.currentRow(), 2);
    EXPECT_EQ(quotes.pageHQ->currentWidget(), quotes.tabHold);

    // The sell lookup picks from the sellable list.
    entry->RebuildSaleLookup();
    // In the full directory "6000" also fits 600036, but that stock is not in the sellable list,
    // so here it leads to 600000.
    sale().TypeCode(s("6000"));
    EXPECT_EQ(control<QLineEdit>(sale(), "EditSaleCode")->text(), s("600000"));
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("500"));
    EXPECT_DOUBLE_EQ(sale().Ticket().price(), 9.99);
}

TEST_F(OrderEntryTest, ClickOnAQuotePriceOpensAndFillsTheOrderPage)
{
    // The view has no header among its model rows, so the grid row is converted before the cell is
    // located. The tab is brought to the front first, and the click goes to the viewport, which is
    // where an item view receives its mouse events.
    auto click = [this](int column, int gridRow) {
        quotes.pageHQ->setCurrentWidget(quotes.tabHold);
        const auto* model = qobject_cast<const StringGridTableModel*>(quotes.viewHold->model());
        const QModelIndex index = model->index(model->modelRow(gridRow), column);
        const QRect cell = quotes.viewHold->visualRect(index);
        QTest::mouseClick(quotes.viewHold->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // From a page that is no order page, the clicked column decides: an ask price opens the sell
    // page, a bid price the buy page. The clicked price itself becomes the order's price.
    click(col(QuoteColumn::Ask), 2); // 卖出价 of a held stock: the sell page
    EXPECT_EQ(page, s("Sale"));
    EXPECT_EQ(sale().Ticket().code(), s("000001"));
    EXPECT_DOUBLE_EQ(sale().Ticket().price(), 12.02);
    EXPECT_EQ(text(sale(), "lbSaleNumber"), s("1000"));

    // When an order page is already open it stays open, so this bid click counts as a sell of
    // 600036. That stock is not held, so the ticket keeps 000001.
    click(col(QuoteColumn::Bid), 3); // on the open sell page, a stock not held
    EXPECT_EQ(lastMessage(), s("您没有该股票，不能卖出！"));
    EXPECT_EQ(sale().Ticket().code(), s("000001"));

    page = s("Stock");
    click(col(QuoteColumn::Bid), 3); // 买入价: the buy page
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(buy().Ticket().code(), s("600036"));
    EXPECT_EQ(text(buy(), "lbBuyName"), s("招商银行"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 35.1);
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), s("38.50"));
    // The code box's lookup did not run; the temporary list polls the stock from now on.
    EXPECT_EQ(quotes.pageHQ->currentWidget(), quotes.tabHold);
    EXPECT_EQ(entry->TemporaryQuoteCodes(), QStringList({QString(), s("600036")}));

    // A bid level of the book buys the stock whose book it is.
    quotes.GridBuySaleHold.setCell(col(BookColumn::Price), bookSeparatorRow + 2, s("35.05"));
    page = s("Stock");
    const auto* bookModel = qobject_cast<const StringGridTableModel*>(quotes.viewBuySaleHold->model());
    const QRect level = quotes.viewBuySaleHold->visualRect(
        bookModel->index(bookModel->modelRow(bookSeparatorRow + 2), col(BookColumn::Price)));
    QTest::mouseClick(quotes.viewBuySaleHold->viewport(), Qt::LeftButton, {}, level.center());
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(buy().Ticket().code(), s("600036"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 35.05);

    // The temporary page's views, made when that page is first shown, fill the same way.
    quotes.GridTemp.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
    page = s("Stock");
    // The model is fetched after the tab switch, because the view does not exist before the page
    // is first shown.
    quotes.pageHQ->setCurrentWidget(quotes.tabTemp);
    const auto* tempModel = qobject_cast<const StringGridTableModel*>(quotes.viewTemp->model());
    const QRect bid =
        quotes.viewTemp->visualRect(tempModel->index(tempModel->modelRow(1), col(QuoteColumn::Bid)));
    QTest::mouseClick(quotes.viewTemp->viewport(), Qt::LeftButton, {}, bid.center());
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(buy().Ticket().code(), s("600000"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 9.99);
}

TEST_F(OrderEntryTest, SalePageRebuildsTheSellableListFromTheHoldings)
{
    // Cuts the list back to its header, so the rows found afterwards must have been made by
    // ShowSalePage.
    GridSaleStocks.setRowCount(1);
    entry->ShowSalePage();
    EXPECT_EQ(page, s("Sale"));
    ASSERT_EQ(GridSaleStocks.rowCount(), 3);
    // The fixture's GridStock rows carry code, figures and cost but no name, so the names have to
    // come from outside that grid.
    EXPECT_EQ(GridSaleStocks.rowTexts(1), QStringList({s("000001"), s("平安银行"), s("1000"), s("9.00")}));
    EXPECT_EQ(GridSaleStocks.rowTexts(2), QStringList({s("600000"), s("浦发银行"), s("500"), s("9.50")}));
}

TEST_F(OrderEntryTest, AnAlertOffersItsOrderButNeverReplacesOrSendsWithoutTheUser)
{
    entry->ShowBuyPage();
    // Leaves an order begun but without a quote; a typed code and quantity are enough to be
    // protected from being replaced.
    buy().TypeCode(s("600036"));
    buy().TypeQuantity(s("500"));

    // Half a ticket typed: the alert asks, and a No keeps it.
    fake.messages.answerNext(MessageAnswer::No);
    // The first argument picks the side, false for buy and true for sell. The question names both
    // the offered stock and the one it would replace.
    entry->PrefillOrder(false, s("600000"), s("10.05"), s("100"));
    ASSERT_EQ(fake.messages.shown().last().icon, MessageIcon::Question);
    EXPECT_TRUE(lastMessage().contains(s("600000")) && lastMessage().contains(s("600036")))
        << lastMessage().toStdString();
    EXPECT_EQ(buy().Ticket().code(), s("600036"));
    EXPECT_EQ(buy().Ticket().quantityText(), s("500"));

    fake.messages.answerNext(MessageAnswer::Yes);
    entry->PrefillOrder(false, s("600000"), s("10.05"), s("100"));
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(text(buy(), "lbBuyName"), s("浦发银行"));
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 10.05);
    EXPECT_EQ(buy().Ticket().quantityText(), s("100"));
    EXPECT_EQ(window.focusWidget(), control<QLineEdit>(buy(), "EditBuyNumber"));
    // The held row is the stock's quote: limits known, the offered price kept.
    EXPECT_EQ(text(buy(), "lbBuyZTJ"), s("11.00"));
    // The quote's ask is 10.00; it supplies the limits but may not overwrite the 10.05 that came
    // with the offer.
    EXPECT_DOUBLE_EQ(buy().Ticket().price(), 10.05);

    // Confirmation is off, yet the offered order asks before it goes; cancelled, nothing goes.
    answerConfirmation(false, false);
    // An order filled in by an alert asks even with confirmation switched off. Cancelling keeps
    // both the ticket and this rule, so the second Submit asks again.
    buy().Submit();
    EXPECT_EQ(posts(), 0);
    answerConfirmation(true, false);
    buy().Submit();
    ASSERT_EQ(posts(), 1);
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,浦发银行,SH,A,10.05,100"));

    // An empty sell page takes an offer without asking.
    const qsizetype shown = fake.messages.shown().size();
    // The buy page still shows the last order, but only the page of the offered side is looked at,
    // so no question appears.
    entry->PrefillOrder(true, s("600000"), s("10.10"), s("200"));
    EXPECT_EQ(page, s("Sale"));
    EXPECT_EQ(fake.messages.shown().size(), shown);
    EXPECT_EQ(sale().Ticket().code(), s("600000"));
    EXPECT_DOUBLE_EQ(sale().Ticket().price(), 10.10);
    EXPECT_EQ(sale().Ticket().quantityText(), s("200"));
}

TEST_F(OrderEntryTest, TheCodeBoxDropListOpensBelowTheLaidOutBox)
{
    entry->ShowBuyPage();
    auto* code = control<QLineEdit>(buy(), "EditBuyCode");
    auto* list = control<QListWidget>(buy(), "lbBuyStock");
    // "600" fits three directory entries, 600000, 600036 and 600519, so the list stays open for a
    // choice; Enter below takes 600000.
    QTest::keyClicks(code, s("600"));
    ASSERT_TRUE(list->isVisible());
    // The corner is mapped into the page's coordinates so that it can be compared with the
    // geometry of the list.
    const QPoint boxBottomLeft = code->mapTo(&buy(), QPoint(0, code->height()));
    EXPECT_EQ(list->geometry().left(), boxBottomLeft.x());
    EXPECT_GE(list->geometry().top(), boxBottomLeft.y());
    EXPECT_GT(boxBottomLeft.y(), code->height()) << "the box was laid out below the funds line";
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(buy().Ticket().code(), s("600000"));
    EXPECT_EQ(entry->TemporaryQuoteCodes(), QStringList({QString(), s("600000")}));
    // A pick from the list has no quote row to draw on, so the stock is put on the temporary list
    // and that tab comes to the front.
    EXPECT_EQ(quotes.pageHQ->currentWidget(), quotes.tabTemp);
}

TEST_F(OrderEntryTest, AReplyAfterThePagesAreGoneTouchesNoPage)
{
    fillBuy(1, "10.00", "1000");
    buy().Submit();
    ASSERT_EQ(posts(), 1);
    // The pages are deleted while the buy is still unanswered, as happens when their parent goes
    // first. The entry has to notice this, since the reply and both refreshes below would
    // otherwise write to deleted widgets.
    delete entry->BuyPage();
    delete entry->SalePage();
    service.reply(0, toGbk(s("1:可用资金不足")));
    entry->QuotesDone(TOrderPage::LookupListId);
    entry->FundsRefreshed(0);
    // The parts of the reply that need no page still happen: the message is shown and the waiting
    // cursor is removed.
    EXPECT_EQ(lastMessage(), s("可用资金不足"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OrderEntryTest, ShortNamesLoseTheirPaddingAndAdvertsAnswerClicks)
{
    // The directory stores 万科A with three blanks after it to fill eight bytes; the label must show
    // the name without them.
    entry->ShowBuyPage(s("000002"));
    EXPECT_EQ(text(buy(), "lbBuyName"), s("万科A"));

    // Both pages report through the one signal of the entry, so a single spy sees the click on
    // either picture.
    QSignalSpy clicks(entry.get(), &TOrderEntry::advertClicked);
    QTest::mouseClick(control<QLabel>(buy(), "ImageBuy"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(sale(), "ImageSale"), Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 2);
}

} // namespace
} // namespace morlix::test
