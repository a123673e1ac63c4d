#include "FakePlatform.h"
#include "FakeServiceClient.h"
#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "startup/GlobalShare.h"
#include "trading/OrderSender.h"
#include "trading/forms/ConfirmUnit.h"
#include "trading/forms/OrderEntryUnit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

QByteArray directoryEntry(const char* code, const char* name)
{
    QByteArray gbkName = toGbk(s(name));
    gbkName.append(QByteArray(8 - gbkName.size(), ' '));
    return QByteArray(code) + "   " + gbkName + "XX";
}

// Quote row: code, name, change %, last, change, bid, ask, lots, turnover, open, previous close.
QStringList quoteRow(const char* code, const char* name, const char* bid, const char* ask,
                     const char* prevClose)
{
    return {s(code), s(name),  s("0"),   s(ask),       s("0"),      s(bid),
            s(ask),  s("100"), s("0.1"), s(prevClose), s(prevClose)};
}

class OrderEntryTest : public ::testing::Test
{
protected:
    OrderEntryTest()
    {
        guiApplication();
        fake.clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); // a Wednesday
        share.UserProfile.PermittedKinds = s("AZ");
        share.Options.confirmOrders = false;
        share.StockDirectory.setItems(
            {directoryEntry("600000", "浦发银行"), directoryEntry("000002", "万科A"),
             directoryEntry("600036", "招商银行"), directoryEntry("000001", "平安银行"),
             directoryEntry("580001", "某认购")});
        GridMoney.setCell(1, 2, s("100000"));

        // Holdings: 000001 first in the sellable list but second in the quote grid.
        GridStock.setRowCount(3);
        GridStock.setRowTexts(1, {s("000001"), s("1000"), s("1000"), s("1000"), s("9.00")});
        GridStock.setRowTexts(2, {s("600000"), s("500"), s("500"), s("500"), s("9.50")});
        GridSaleStocks.setRowCommaText(0, s("股票代码,股票名称,可卖数量,买入价"));
        GridSaleStocks.setRowCount(3);
        GridSaleStocks.setRowTexts(1, {s("000001"), s("平安银行"), s("1000"), s("9.00")});
        GridSaleStocks.setRowTexts(2, {s("600000"), s("浦发银行"), s("500"), s("9.50")});
        quotes.GridHold.setRowCount(4);
        quotes.GridHold.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
        quotes.GridHold.setRowTexts(2, quoteRow("000001", "平安银行", "12.01", "12.02", "12.00"));
        quotes.GridHold.setRowTexts(3, quoteRow("600036", "招商银行", "35.10", "35.20", "35.00"));
        for (StringGrid* book : {&quotes.GridBuySaleHold, &quotes.GridBuySaleTemp}) {
            book->setCell(col(BookColumn::Volume), bookSeparatorRow - 1, s("500"));
            book->setCell(col(BookColumn::Volume), bookSeparatorRow + 1, s("800"));
        }

        entry = std::make_unique<TOrderEntry>(
            OrderEntryContext{platform, share, settingsPath, GridMoney, GridStock, GridSaleStocks, quotes,
                              sender, [this](const QString& name) { page = name; }, [this] { return page; }});
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(entry->BuyPage());
        layout->addWidget(entry->SalePage());
        layout->addWidget(&quotes);
        window.resize(1400, 700);
        window.show();
        fake.clock.advanceMs(1001); // the sender refuses any order in its first second
    }

    ~OrderEntryTest() override
    {
        quotes.setParent(nullptr);
        entry.reset();
    }

    // Fills the buy page from the held quote row of `code` at `price`, as a click on a price does.
    void fillBuy(int holdRow, const char* price, const char* quantity)
    {
        quotes.GridHold.setCurrentRow(holdRow);
        entry->FillOrderFromQuote(quotes.GridHold, s(price), false);
        entry->EditBuyNumber->setText(s(quantity));
    }
    void fillSale(int saleRow, const char* quantity)
    {
        entry->GridSaleStocksSelectCell(0, saleRow);
        entry->EditSaleNumber->setText(s(quantity));
    }
    QString lastMessage() const { return fake.messages.lastText(); }
    // Answers the confirmation dialog that the next order opens.
    void answerConfirmation(bool ok, bool dontConfirm, QString* priceLine = nullptr)
    {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TFormConfirm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), s("委托确认"));
            EXPECT_EQ(dialog->size(), QSize(398, 172));
            EXPECT_EQ(dialog->btnOK->text(), s("确定(&O)"));
            EXPECT_EQ(dialog->btnCancel->text(), s("取消(&C)"));
            if (priceLine)
                *priceLine = dialog->lbPrice->text();
            dialog->cbDontConfirm->setChecked(dontConfirm);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    }

    FakePlatform fake;
    Platform platform = fake.platform();
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("morlix-client.ini"));
    GlobalShare share{folder.path()};
    StringGrid GridMoney{2, 15};
    StringGrid GridStock{5, 1};
    StringGrid GridSaleStocks{4, 1};
    FakeServiceClient service;
    OrderSender sender{
        service, fake.clock, fake.messages, [] {
            return OrderSender::Account{s("http://svc/"), s("7X42"), toGbk(s("张三")), 3, nullptr};
        }};
    QWidget window;
    TQuoteArea quotes{fake.clock};
    QString page = s("Stock");
    std::unique_ptr<TOrderEntry> entry;
};

TEST_F(OrderEntryTest, RefusalRestoresTheFigureOfThatOrderWithABuyAndASellInFlight)
{
    fillBuy(1, "10.00", "1000");
    entry->SubmitBuy();
    ASSERT_EQ(service.posts().size(), 1) << lastMessage().toStdString();
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,浦发银行,SH,A,10,1000"));
    // 1000 × 10.00 × 1.002 = 10020.00 taken at once.
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(entry->lbBuyMoney->text(), s("89980"));
    EXPECT_EQ(entry->lbBuyNumber->text(), s("8900"));
    EXPECT_FALSE(entry->btnBuy->isEnabled());
    EXPECT_TRUE(entry->EditBuyNumber->text().isEmpty());

    fake.clock.advanceMs(1500);
    fillSale(1, "300");
    entry->SubmitSale();
    ASSERT_EQ(service.posts().size(), 2) << lastMessage().toStdString();
    EXPECT_EQ(service.field(1, s("msg")), s("c,000001,平安银行,SZ,A,12.01,300"));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("700"));
    EXPECT_EQ(GridSaleStocks.cell(2, 1), s("700"));

    // The buy is refused while the sell is still out: the funds come back, the sellable stays.
    service.reply(0, toGbk(s("1:可用资金不足")));
    EXPECT_EQ(lastMessage(), s("可用资金不足"));
    EXPECT_EQ(fake.messages.shown().last().icon, MessageIcon::Error);
    EXPECT_EQ(GridMoney.cell(1, 2), s("100000"));
    EXPECT_EQ(entry->lbBuyMoney->text(), s("100000"));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("700"));
    EXPECT_TRUE(entry->btnBuy->isEnabled());

    service.reply(1, toGbk(s("1:可卖数量不足")));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("1000"));
    EXPECT_EQ(GridSaleStocks.cell(2, 1), s("1000"));
    EXPECT_EQ(GridMoney.cell(1, 2), s("100000"));
    EXPECT_EQ(sender.RefusedOrders().rowCount(), 3);
}

TEST_F(OrderEntryTest, AcceptedOrderKeepsTheChangeAndTooFrequentOrSettlementChangesNothing)
{
    fillBuy(1, "10.00", "1000");
    entry->SubmitBuy();
    service.reply(0, toGbk(s("0:委托已受理")));
    EXPECT_EQ(lastMessage(), s("委托已受理"));
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));

    fake.clock.advanceMs(800);
    fillBuy(1, "10.00", "100");
    entry->SubmitBuy();
    EXPECT_EQ(lastMessage(), s("您的委托过于频繁，请稍后再试！"));

    fake.clock.advanceMs(5000);
    fake.clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 30)));
    entry->SubmitBuy();
    EXPECT_EQ(lastMessage(), s("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
    fillSale(1, "300");
    entry->SubmitSale();
    EXPECT_EQ(service.posts().size(), 1);
    EXPECT_EQ(GridMoney.cell(1, 2), s("89980"));
    EXPECT_EQ(entry->EditBuyNumber->text(), s("100"));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("1000"));
    EXPECT_TRUE(entry->btnBuy->isEnabled());
}

TEST_F(OrderEntryTest, AFailedCheckShowsItsMessageAndMovesTheFocus)
{
    fillBuy(1, "10.00", "150");
    entry->SubmitBuy();
    EXPECT_EQ(lastMessage(), s("委托数量必须大于0且为100的整数倍，请重新输入委托数量！"));
    EXPECT_EQ(window.focusWidget(), entry->EditBuyNumber);

    // Enter in the price box moves on to the quantity.
    entry->EditBuyPrice->setFocus();
    ASSERT_EQ(window.focusWidget(), entry->EditBuyPrice);
    QTest::keyClick(entry->EditBuyPrice, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), entry->EditBuyNumber);

    entry->EditBuyNumber->setText(s("100"));
    entry->EditBuyPrice->setValue(11.0); // the upper limit
    QTest::keyClick(entry->EditBuyNumber, Qt::Key_Return);
    EXPECT_EQ(lastMessage(), s("委托价格超出了涨跌幅限制，请重新输入！"));
    EXPECT_EQ(window.focusWidget(), entry->EditBuyPrice);
    EXPECT_TRUE(service.posts().isEmpty());
}

TEST_F(OrderEntryTest, WarrantPriceKeepsThreeDecimalsOnTheWireAndInTheConfirmation)
{
    share.Options.confirmOrders = true;
    quotes.GridTemp.setRowTexts(1, quoteRow("580001", "某认购", "0.122", "0.123", "0.120"));
    quotes.GridTemp.setCurrentRow(1);
    quotes.pageHQ->setCurrentWidget(quotes.tabHold);
    entry->FillOrderFromQuote(quotes.GridTemp, s("0.123"), false);
    entry->EditBuyNumber->setText(s("1000"));
    EXPECT_EQ(entry->lbBuyZTJ->text(), QString()); // a warrant has no limits
    QString priceLine;
    answerConfirmation(true, false, &priceLine);
    entry->SubmitBuy();
    EXPECT_EQ(priceLine, s("价格：0.123；数量：1,000股"));
    ASSERT_EQ(service.posts().size(), 1) << lastMessage().toStdString();
    EXPECT_EQ(service.field(0, s("msg")), s("r,580001,某认购,SH,Z,0.123,1000"));
    // 1000 × 0.123 × 1.0015 = 123.1845.
    EXPECT_EQ(GridMoney.cell(1, 2), s("99876.8155"));
    EXPECT_TRUE(share.Options.confirmOrders);
}

TEST_F(OrderEntryTest, TickedCancelSendsNothingButSwitchesConfirmationOff)
{
    share.Options.confirmOrders = true;
    fillSale(2, "100");
    answerConfirmation(false, true);
    entry->SubmitSale();
    EXPECT_TRUE(service.posts().isEmpty());
    EXPECT_FALSE(share.Options.confirmOrders);
    const Result<IniFile> settings = IniFile::load(settingsPath);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->valueExists(s("User"), s("EntrustConfirm")));
    EXPECT_FALSE(settings->readBool(s("User"), s("EntrustConfirm"), true));

    // No dialog from now on.
    entry->SubmitSale();
    EXPECT_EQ(service.posts().size(), 1);
}

TEST_F(OrderEntryTest, LookupFillsOnlyFromTheQuoteOfTheCodeItWaitsFor)
{
    entry->ShowBuyPage();
    entry->EditBuyCode->setText(s("600036"));
    EXPECT_EQ(entry->lbBuyName->text(), s("招商银行"));
    EXPECT_TRUE(entry->AwaitingLookupQuote());
    EXPECT_EQ(quotes.pageHQ->currentWidget(), quotes.tabTemp);

    // A late poll of the code looked up before.
    quotes.GridTemp.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
    entry->QuotesDone(TOrderEntry::LookupListId);
    EXPECT_EQ(entry->EditBuyPrice->value(), 0.0);
    EXPECT_TRUE(entry->lbBuyZTJ->text().isEmpty());
    EXPECT_TRUE(entry->AwaitingLookupQuote());

    quotes.GridTemp.setRowTexts(1, quoteRow("600036", "招商银行", "35.10", "35.20", "35.00"));
    entry->QuotesDone(0); // the held stocks' poll is not the lookup's
    EXPECT_EQ(entry->EditBuyPrice->value(), 0.0);
    entry->QuotesDone(TOrderEntry::LookupListId);
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 35.2);
    EXPECT_EQ(entry->lbBuyZTJ->text(), s("38.50"));
    EXPECT_EQ(entry->lbBuyDTJ->text(), s("31.50"));
    EXPECT_FALSE(entry->AwaitingLookupQuote());
    EXPECT_EQ(entry->lbBuyNumber->text(), s("2800"));
}

TEST_F(OrderEntryTest, ChoosingASellableStockFindsItsQuoteRowByCode)
{
    entry->GridSaleStocksSelectCell(0, 1); // 000001 is row 2 of the quote grid
    EXPECT_EQ(entry->EditSaleCode->text(), s("000001"));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("1000"));
    EXPECT_DOUBLE_EQ(entry->EditSalePrice->value(), 12.01);
    EXPECT_EQ(entry->lbSaleZTJ->text(), s("13.20"));
    EXPECT_EQ(entry->lbSaleDTJ->text(), s("10.80"));
    EXPECT_EQ(quotes.GridHold.currentRow(), 2);
    EXPECT_EQ(quotes.pageHQ->currentWidget(), quotes.tabHold);

    // The sell lookup picks from the sellable list.
    entry->RebuildSaleLookup();
    entry->EditSaleCode->setText(s("6000"));
    EXPECT_EQ(entry->EditSaleCode->text(), s("600000"));
    EXPECT_EQ(entry->lbSaleNumber->text(), s("500"));
    EXPECT_DOUBLE_EQ(entry->EditSalePrice->value(), 9.99);
}

TEST_F(OrderEntryTest, ClickOnAQuotePriceOpensAndFillsTheOrderPage)
{
    auto click = [this](int column, int gridRow) {
        quotes.pageHQ->setCurrentWidget(quotes.tabHold);
        const auto* model = qobject_cast<const StringGridTableModel*>(quotes.viewHold->model());
        const QModelIndex index = model->index(model->modelRow(gridRow), column);
        const QRect cell = quotes.viewHold->visualRect(index);
        QTest::mouseClick(quotes.viewHold->viewport(), Qt::LeftButton, {}, cell.center());
    };

    click(col(QuoteColumn::Ask), 2); // 卖出价 of a held stock: the sell page
    EXPECT_EQ(page, s("Sale"));
    EXPECT_EQ(entry->EditSaleCode->text(), s("000001"));
    EXPECT_DOUBLE_EQ(entry->EditSalePrice->value(), 12.02);
    EXPECT_EQ(entry->lbSaleNumber->text(), s("1000"));

    click(col(QuoteColumn::Bid), 3); // on the open sell page, a stock not held
    EXPECT_EQ(lastMessage(), s("您没有该股票，不能卖出！"));
    EXPECT_EQ(entry->EditSaleCode->text(), s("000001"));

    page = s("Stock");
    click(col(QuoteColumn::Bid), 3); // 买入价: the buy page
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(entry->EditBuyCode->text(), s("600036"));
    EXPECT_EQ(entry->lbBuyName->text(), s("招商银行"));
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 35.1);
    EXPECT_EQ(entry->lbBuyZTJ->text(), s("38.50"));
    EXPECT_FALSE(entry->AwaitingLookupQuote()); // the code box's lookup did not run

    // A bid level of the book buys the stock whose book it is.
    quotes.GridBuySaleHold.setCell(col(BookColumn::Price), bookSeparatorRow + 2, s("35.05"));
    page = s("Stock");
    const auto* bookModel = qobject_cast<const StringGridTableModel*>(quotes.viewBuySaleHold->model());
    const QRect level = quotes.viewBuySaleHold->visualRect(
        bookModel->index(bookModel->modelRow(bookSeparatorRow + 2), col(BookColumn::Price)));
    QTest::mouseClick(quotes.viewBuySaleHold->viewport(), Qt::LeftButton, {}, level.center());
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(entry->EditBuyCode->text(), s("600036"));
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 35.05);

    // The temporary page's views, made after the order pages when that page is first shown, fill the
    // same way.
    quotes.GridTemp.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
    page = s("Stock");
    quotes.pageHQ->setCurrentWidget(quotes.tabTemp);
    const auto* tempModel = qobject_cast<const StringGridTableModel*>(quotes.viewTemp->model());
    const QRect bid =
        quotes.viewTemp->visualRect(tempModel->index(tempModel->modelRow(1), col(QuoteColumn::Bid)));
    QTest::mouseClick(quotes.viewTemp->viewport(), Qt::LeftButton, {}, bid.center());
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(entry->EditBuyCode->text(), s("600000"));
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 9.99);
}

TEST_F(OrderEntryTest, SalePageRebuildsTheSellableListFromTheHoldings)
{
    GridSaleStocks.setRowCount(1);
    entry->ShowSalePage();
    EXPECT_EQ(page, s("Sale"));
    ASSERT_EQ(GridSaleStocks.rowCount(), 3);
    EXPECT_EQ(GridSaleStocks.rowTexts(0),
              QStringList({s("股票代码"), s("股票名称"), s("可卖数量"), s("买入价")}));
    EXPECT_EQ(GridSaleStocks.rowTexts(1), QStringList({s("000001"), s("平安银行"), s("1000"), s("9.00")}));
    EXPECT_EQ(GridSaleStocks.rowTexts(2), QStringList({s("600000"), s("浦发银行"), s("500"), s("9.50")}));
}

TEST_F(OrderEntryTest, PrefilledOrderIsOfferedButNeverSent)
{
    entry->PrefillOrder(false, s("600000"), s("10.05"), s("300"));
    EXPECT_EQ(page, s("Buy"));
    EXPECT_EQ(entry->lbBuyName->text(), s("浦发银行"));
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 10.05);
    EXPECT_EQ(entry->EditBuyNumber->text(), s("300"));
    // The lookup's quote brings the limits but leaves the offered price.
    quotes.GridTemp.setRowTexts(1, quoteRow("600000", "浦发银行", "9.99", "10.00", "10.00"));
    entry->QuotesDone(TOrderEntry::LookupListId);
    EXPECT_DOUBLE_EQ(entry->EditBuyPrice->value(), 10.05);
    EXPECT_EQ(entry->lbBuyZTJ->text(), s("11.00"));

    entry->PrefillOrder(true, s("600000"), s("10.10"), s("200"));
    EXPECT_EQ(page, s("Sale"));
    EXPECT_EQ(entry->EditSaleCode->text(), s("600000"));
    EXPECT_DOUBLE_EQ(entry->EditSalePrice->value(), 10.10);
    EXPECT_EQ(entry->EditSaleNumber->text(), s("200"));
    EXPECT_TRUE(service.posts().isEmpty());
}

TEST_F(OrderEntryTest, AReplyAfterThePagesAreGoneTouchesNoPage)
{
    fillBuy(1, "10.00", "1000");
    entry->SubmitBuy();
    ASSERT_EQ(service.posts().size(), 1);
    delete entry->BuyPage();
    delete entry->SalePage();
    service.reply(0, toGbk(s("1:可用资金不足")));
    entry->QuotesDone(TOrderEntry::LookupListId);
    entry->SetBuyMoney(s("1"));
    EXPECT_EQ(lastMessage(), s("可用资金不足"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OrderEntryTest, ShortNamesLoseTheirPaddingAndAdvertsAnswerClicks)
{
    entry->ShowBuyPage(s("000002"));
    EXPECT_EQ(entry->lbBuyName->text(), s("万科A"));

    QSignalSpy clicks(entry.get(), &TOrderEntry::advertClicked);
    QTest::mouseClick(entry->ImageBuy, Qt::LeftButton);
    QTest::mouseClick(entry->ImageSale, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 2);
}

} // namespace
} // namespace morlix::test
