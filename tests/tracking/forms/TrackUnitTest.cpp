/*
 * Drives the order tracking form from outside, with a fake platform standing in for clock, sounds,
 * message boxes and opened addresses. Records passed to the form become grid rows, alert messages
 * and sounds, and clicks on them come back as signals or platform calls that the tests count.
 * Expert list, account status and link state are fed in the same way, and the log and rich text
 * conversion are checked at the end.
 */
#include "TrackTestData.h"

#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "settings/UserSettings.h"
#include "support/FakePlatform.h"
#include "tracking/forms/MiniHtmlDelegate.h"
#include "tracking/forms/TrackAlertWindow.h"
#include "tracking/forms/TrackUnit.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

class TrackUnitTest : public ::testing::Test
{
protected:
    TrackUnitTest()
    {
        // The application object has to exist before a widget is created, so this call comes
        // before the form.
        guiApplication();
        m_options.soundFile = m_dir.filePath(QStringLiteral("msg.wav"));
        // Creates an empty file at the sound path, so the path handed to the form names a file
        // that exists.
        QFile wav(m_options.soundFile);
        EXPECT_TRUE(wav.open(QIODevice::WriteOnly));
        m_form = std::make_unique<TFormTrack>(TrackShare{nullptr, m_serverUrl, m_urls, m_options},
                                              m_platform.platform());
    }

    void releaseRight(Qt::KeyboardModifiers keys)
    {
        // Sends the release straight to the viewport, where an item view gets its mouse events.
        // sendEvent returns after delivery, so the caller can check the result at once.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                            Qt::NoButton, keys);
        QCoreApplication::sendEvent(m_form->GridMaster->viewport(), &release);
    }

    QTemporaryDir m_dir;
    const QString m_serverUrl = QStringLiteral("http://site");
    const QStringList m_urls{QStringLiteral("grzy=/grzy.asp"), QStringLiteral("lscpjl=/history.asp")};
    ProgramOptions m_options;
    FakePlatform m_platform;
    // Declared last and therefore destroyed first, while the options, address list and platform it
    // was built from are still alive.
    std::unique_ptr<TFormTrack> m_form;
};

TEST_F(TrackUnitTest, NewOrdersShowRowsAlertsAndSound)
{
    m_form->LoadExpertList("2,expert1,Wang");
    EXPECT_EQ(m_form->GridMaster->model()->rowCount(), 2) << "全部 and one expert";
    EXPECT_TRUE(m_form->GridMaster->isColumnHidden(3));

    m_form->HandleOrderRecord(sampleRecord("A1", 0));
    // The same order in the same state again: it adds no row, alert or sound, which is why three
    // records give counts of two below.
    m_form->HandleOrderRecord(sampleRecord("A1", 0));
    // Moves the fake clock on by the sound gap, so the filled order may play its own sound.
    m_platform.clock.advanceMs(TrackLists::SoundGapMs);
    m_form->HandleOrderRecord(sampleRecord("A1", 1));
    EXPECT_EQ(m_form->GridEntrust->model()->rowCount(), 2);
    EXPECT_EQ(m_form->GridEntrust->model()->index(1, 10).data().toString(),
              QStringLiteral("<FONT color=\"clRed\">已成</FONT>"));
    EXPECT_EQ(m_platform.sounds.played().size(), 2);

    TrackAlertWindow& alert = *m_form->AlertWindow;
    EXPECT_TRUE(alert.isVisible());
    EXPECT_EQ(alert.size(), QSize(300, 120));
    EXPECT_EQ(alert.messageCount(), 2);
    EXPECT_TRUE(alert.currentMessage().contains(QStringLiteral("成交价格:1680.00"))) << "newest first";
    EXPECT_EQ(alert.lbPosition->text(), QStringLiteral("1 of 2"));
    // The stored message says clRed; the label gets the name converted for Qt.
    EXPECT_TRUE(alert.lbMessage->text().contains(QStringLiteral("color=\"Red\"")));

    // Deleting the message in view brings up the older one, and deleting the last one hides the
    // window.
    alert.btnDelete->click();
    EXPECT_EQ(alert.messageCount(), 1);
    EXPECT_TRUE(alert.currentMessage().contains(QStringLiteral("委托价格:1680.50")));
    alert.btnDelete->click();
    EXPECT_FALSE(alert.isVisible());
}

TEST_F(TrackUnitTest, AlertClickAndOrderRowDoubleClickOfferTheTrade)
{
    // Filled by reference from the slot. Form and test share a thread, so each offer is in the
    // list as soon as the click returns.
    QList<TradeOffer> offered;
    QObject::connect(m_form.get(), &TFormTrack::tradeOffered, m_form.get(),
                     [&offered](bool sell, const QString& code, const QString& price) {
                         offered.append({sell, code, price});
                     });
    const auto clickAlert = [this] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_form->AlertWindow->lbMessage, &release);
    };
    m_form->HandleOrderRecord(sampleRecord("A1", 0));
    // Clicks after each record, because the click acts on the message in view and the newest comes
    // first.
    clickAlert();
    TrackOrderRecord filledSale = sampleRecord("A2", 1);
    filledSale.OrderType = 'c';
    m_form->HandleOrderRecord(filledSale);
    clickAlert();
    TrackOrderRecord cancel = sampleRecord("A3", 0);
    cancel.OrderType = 'd';
    m_form->HandleOrderRecord(cancel);
    clickAlert();
    // The price follows the state: the reported buy offers its order price 1680.50, the filled
    // sale its deal price 1680.00.
    const QList<TradeOffer> expected = {{false, QStringLiteral("600519"), QStringLiteral("1680.50")},
                                        {true, QStringLiteral("600519"), QStringLiteral("1680.00")}};
    EXPECT_EQ(offered, expected) << "a cancel offers nothing";

    offered.clear();
    QAbstractItemModel* orders = m_form->GridEntrust->model();
    ASSERT_EQ(orders->rowCount(), 3);
    // Row 2 holds the cancel and again adds no offer, so the same two entries are expected as from
    // the alerts.
    for (int row = 0; row < 3; ++row)
        Q_EMIT m_form->GridEntrust->doubleClicked(orders->index(row, 4));
    EXPECT_EQ(offered, expected);
}

TEST_F(TrackUnitTest, RefreshByStatus)
{
    int refreshes = 0;
    QObject::connect(m_form.get(), &TFormTrack::trackRefreshRequested, m_form.get(), [&] { ++refreshes; });
    m_form->HandleOrderRecord(sampleRecord());
    m_form->btnRefresh->click();
    EXPECT_EQ(refreshes, 1);
    // A granted refresh also drops the waiting alerts, in the window and in the lists behind it.
    EXPECT_EQ(m_form->AlertWindow->messageCount(), 0);
    EXPECT_EQ(m_form->lists().AlertCount(), 0);

    // Under status 2 the button shows a message instead of asking for a refresh, so the count
    // stays at 1.
    m_form->setTrackStatus(2);
    m_form->btnRefresh->click();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(m_platform.messages.lastText(), QStringLiteral("您并非订制用户，如有疑问，请与客服人员联系！"));
    EXPECT_EQ(m_platform.messages.shown().last().caption, QStringLiteral("提示信息"));
}

// The status line follows the link and, once the account is refused, keeps saying why.
TEST_F(TrackUnitTest, StatusLineSaysWhenTheLinkIsRefusedAndWhy)
{
    EXPECT_EQ(m_form->StatusLine->text(), QStringLiteral("未登录高手跟踪服务器"));
    // The delay is given in milliseconds and shown in seconds, so 4000 reads as 4.
    m_form->setRetryPending(4000);
    EXPECT_EQ(m_form->StatusLine->text(), QStringLiteral("未登录高手跟踪服务器，4秒后重新连接"));
    m_form->setLinkState(true);
    EXPECT_EQ(m_form->StatusLine->text(), QStringLiteral("已经登录高手跟踪服务器"));

    m_form->setLinkState(false);
    m_form->setTrackStatus(1);
    const QString refused =
        QStringLiteral("高手跟踪服务器拒绝了连接：您的ID已被认定为非法ID，如有疑问，请与客服人员联系！");
    EXPECT_EQ(m_form->StatusLine->text(), refused);
    // Losing the link and planning a retry would each change the line, but the reason for the
    // refusal must outlast both.
    m_form->setLinkState(false);
    m_form->setRetryPending(1000);
    EXPECT_EQ(m_form->StatusLine->text(), refused);
}

TEST_F(TrackUnitTest, HistoryOfTheClickedExpert)
{
    m_form->btnHistory->click();
    EXPECT_EQ(m_platform.messages.lastText(), QStringLiteral("请在高手列表中选择一个高手。"));
    m_form->LoadExpertList("2,expert1,Wang");
    // Row 0 is the entry for all experts, so row 1 is the first that stands for a single one.
    Q_EMIT m_form->GridMaster->clicked(m_form->GridMaster->model()->index(1, 1));
    m_form->btnHistory->click();
    // The address is the site, the path after the equals sign in the lscpjl entry, and the id of
    // the clicked expert.
    EXPECT_EQ(m_platform.urls.opened(),
              QStringList{QStringLiteral("http://site/history.asp?userid=expert1")});
}

TEST_F(TrackUnitTest, LogIsHiddenToggledAndKeptShort)
{
    // isHidden tells the log's own state. isVisible would also depend on the form, which is not
    // shown here.
    EXPECT_TRUE(m_form->MemoLog->isHidden());
    // The modifiers must match exactly: with Shift added, the log stays as it was.
    releaseRight(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_form->MemoLog->isHidden());
    releaseRight(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(m_form->MemoLog->isHidden());
    releaseRight(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(m_form->MemoLog->isHidden());

    for (int i = 1; i <= 200; ++i)
        m_form->AppendTrackLog(QStringLiteral("10:00:00->line %1").arg(i));
    // An empty document already has one block, so 200 proves that the first line filled it instead
    // of leaving a blank line on top.
    EXPECT_EQ(m_form->MemoLog->blockCount(), 200);
    // The line past the limit empties the log, and is not kept itself.
    m_form->AppendTrackLog(QStringLiteral("10:00:00->line 201"));
    EXPECT_TRUE(m_form->MemoLog->toPlainText().isEmpty());
}

TEST(MiniHtml, ColourNamesBecomeQtColours)
{
    // The cl prefix goes whatever the case of the colour after it, and size 9 becomes a style in
    // points, since Qt reads a plain font size as a step on a small scale.
    EXPECT_EQ(
        qtRichText(
            QStringLiteral("<FONT color=\"clRed\">a</FONT><FONT color=\"clblue\" size=\"9\">b</FONT>")),
        QStringLiteral("<FONT color=\"Red\">a</FONT><FONT color=\"blue\" style=\"font-size:9pt\">b</FONT>"));
}

} // namespace
} // namespace morlix::test
