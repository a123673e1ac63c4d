/*
 * Checks the two grids of the tracking panel without a window or a network: the master grid lists
 * the experts, the entrust grid their orders. Expert lists arrive as text and orders as records,
 * and each new order updates the store, both grids and the alert count and may play a sound.
 * Selecting an expert redraws the order grid from the store, and a refresh empties the store while
 * keeping the expert list. Server entries, options, sounds and time come from the fixture, so a
 * test can change them between two calls.
 */
#include "TrackTestData.h"

#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "settings/MorlixServers.h"
#include "settings/UserSettings.h"
#include "support/FakeClock.h"
#include "support/FakeSoundPlayer.h"
#include "tracking/TrackLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Server ids that are not positions: the entry at position 0 has id 5, at position 1 id 7.
constexpr char ServerSection[] = "[server]\r\n"
                                 "count=2\r\n"
                                 "name1=禾岚网一区服务器\r\nip1=http://five\r\nid1=5\r\n"
                                 "name2=禾岚网二区服务器\r\nip2=http://seven\r\nid2=7\r\n";

class TrackListsTest : public ::testing::Test
{
protected:
    TrackListsTest()
    {
        // The section is written as UTF-8 in the source and turned into GBK before it is parsed,
        // as the expert lists in these tests are.
        m_servers.LoadFrom(IniFile::fromBytes(toGbk(QString::fromUtf8(ServerSection))),
                           QStringLiteral("server"));
        m_options.soundFile = m_dir.filePath(QStringLiteral("msg.wav"));
        QFile wav(m_options.soundFile);
        // An empty file will do: the fake player just notes the path, but the file has to exist
        // for a sound to be asked for.
        EXPECT_TRUE(wav.open(QIODevice::WriteOnly));
        m_lists = std::make_unique<TrackLists>(TrackShare{&m_servers, m_serverUrl, m_urls, m_options},
                                               m_sound, m_clock);
    }

    QStringList masterRow(int row) const { return m_lists->GridMaster.rowTexts(row); }
    // The grid's cell takes the column first and then the row, unlike the row-only helper above.
    QString entrust(int column, int row) const { return m_lists->GridEntrust.cell(column, row); }

    QTemporaryDir m_dir;
    TMorlixServers m_servers;
    const QString m_serverUrl = QStringLiteral("http://site");
    const QStringList m_urls{QStringLiteral("grzy=/home/grzy.asp"),
                             QStringLiteral("LSCPJL = /home/history.asp")};
    ProgramOptions m_options;
    FakeSoundPlayer m_sound;
    FakeClock m_clock;
    // Declared last and so destroyed first, while the servers, options, player and clock handed to
    // it still exist.
    std::unique_ptr<TrackLists> m_lists;
};

TEST_F(TrackListsTest, ExpertListRows)
{
    // The address is the value behind "grzy=" in the url list with the query started, ready for an
    // expert's id.
    EXPECT_EQ(m_lists->ExpertPageUrl(), QStringLiteral("/home/grzy.asp?userid="));
    EXPECT_EQ(
        masterRow(0),
        (QStringList{QStringLiteral("服务器"), QStringLiteral("高手名"), QStringLiteral("委托数"), {}, {}}));
    // Five lines with mixed line ends: "nothing" has no comma and gives no row, so four experts
    // join the header and the row for all experts, six rows together. A line without a name keeps
    // its row with an empty name.
    m_lists->LoadExpertList(toGbk(u"5,abc,老王\r\n7,def\nx,ghi,N\r\nnothing\r\n0,jkl,Zero"));
    ASSERT_EQ(m_lists->GridMaster.rowCount(), 6);
    // The row for all experts carries server 0 and an empty id, which act as the "no filter"
    // values when it is clicked.
    EXPECT_EQ(masterRow(1), (QStringList{QStringLiteral("--"), QStringLiteral("全部"), QStringLiteral("0"),
                                         QStringLiteral("0"), QString()}));
    EXPECT_EQ(masterRow(2), (QStringList{QStringLiteral("一区"), QStringLiteral("老王"), QStringLiteral("0"),
                                         QStringLiteral("5"), QStringLiteral("abc")}));
    EXPECT_EQ(masterRow(3), (QStringList{QStringLiteral("二区"), QString(), QStringLiteral("0"),
                                         QStringLiteral("7"), QStringLiteral("def")}));
    // A server id that is no number, or that matches no entry, is shown as unknown, while the text
    // itself stays in column 3.
    EXPECT_EQ(masterRow(4)[0], QStringLiteral("未知"));
    EXPECT_EQ(masterRow(4)[3], QStringLiteral("x"));
    EXPECT_EQ(masterRow(5)[0], QStringLiteral("未知"));

    m_lists->LoadExpertList({});
    EXPECT_EQ(m_lists->GridMaster.rowCount(), 6) << "an empty list changes nothing";
}

TEST_F(TrackListsTest, EachNewStatusAlertsOnce)
{
    m_lists->LoadExpertList("5,expert1,Wang");
    // The listed expert and server 5 are both known, so the order's link can be built from the
    // server's address and the expert page.
    const auto first = m_lists->HandleOrderRecord(sampleRecord("A1", 0, "expert1", 5));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->at(4), QStringLiteral("买入 茅台(600519) 300股<BR>"));
    EXPECT_EQ(m_sound.played(), QStringList{m_options.soundFile});
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 2);
    EXPECT_EQ(entrust(10, 1), QStringLiteral("<FONT color=\"clBlack\">已报</FONT>"));
    EXPECT_TRUE(entrust(2, 1).contains(QStringLiteral("href=\"http://five/home/grzy.asp?userid=expert1\"")));

    // A repeat returns nothing and leaves grid and sound alone. A changed status of the same order
    // counts as new and adds a second row instead of changing the first.
    EXPECT_FALSE(m_lists->HandleOrderRecord(sampleRecord("A1", 0, "expert1", 5)).has_value())
        << "same record";
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 2);
    EXPECT_EQ(m_sound.played().size(), 1);

    m_clock.advanceMs(TrackLists::SoundGapMs);
    EXPECT_TRUE(m_lists->HandleOrderRecord(sampleRecord("A1", 1, "expert1", 5)).has_value()) << "now filled";
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 3);
    EXPECT_EQ(entrust(10, 2), QStringLiteral("<FONT color=\"clRed\">已成</FONT>"));
    EXPECT_FALSE(m_lists->HandleOrderRecord(sampleRecord("A1", 1, "expert1", 5)).has_value())
        << "filled again";

    EXPECT_EQ(m_lists->AlertCount(), 2);
    // The row for all experts and the expert's own row count together, and the repeats add to
    // neither.
    EXPECT_EQ(masterRow(1)[2], QStringLiteral("2"));
    EXPECT_EQ(masterRow(2)[2], QStringLiteral("2"));
    EXPECT_EQ(m_lists->GridMaster.rowCount(), 3);
}

TEST_F(TrackListsTest, UnlistedExpertGetsARowAndNoServerIdIsIgnored)
{
    ASSERT_TRUE(m_lists->HandleOrderRecord(sampleRecord("B1", 0, "stranger", 9)).has_value());
    // The expert is added behind the existing rows with the name taken from the record. Server 9
    // has no entry, so its name is unknown and the link below starts with the path.
    EXPECT_EQ(masterRow(2),
              (QStringList{QStringLiteral("未知"), QStringLiteral("股神老王"), QStringLiteral("1"),
                           QStringLiteral("9"), QStringLiteral("stranger")}));
    EXPECT_TRUE(entrust(2, 1).contains(QStringLiteral("href=\"/home/grzy.asp?userid=stranger\"")))
        << "no address";

    for (qint32 id : {0, -3})
        EXPECT_FALSE(m_lists->HandleOrderRecord(sampleRecord("C1", 0, "e", id)).has_value()) << id;
    EXPECT_EQ(m_lists->GridMaster.rowCount(), 3);
    EXPECT_EQ(m_lists->AlertCount(), 1);
}

TEST_F(TrackListsTest, BurstPlaysOneSound)
{
    // The records come at 0, 10 and so on up to 490 ms, and the later one at SoundGapMs + 490, a
    // whole gap after the last of the burst. The order numbers differ, so each record is new and
    // the missing sounds are due to the gap.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(m_lists->HandleOrderRecord(sampleRecord(QByteArray::number(i), 0, "e", 5)).has_value());
        m_clock.advanceMs(10);
    }
    EXPECT_EQ(m_sound.played().size(), 1);
    m_clock.advanceMs(TrackLists::SoundGapMs - 10);
    ASSERT_TRUE(m_lists->HandleOrderRecord(sampleRecord("later", 0, "e", 5)).has_value());
    EXPECT_EQ(m_sound.played().size(), 2);
}

TEST_F(TrackListsTest, NoSoundWhenUnwantedOrMissing)
{
    m_options.needSound = false;
    ASSERT_TRUE(m_lists->HandleOrderRecord(sampleRecord("A1", 0, "e", 5)).has_value());
    // No sound has been played so far, so the gap cannot be what keeps the second record silent.
    // The changed options take effect without building the lists again.
    m_options.needSound = true;
    m_options.soundFile = m_dir.filePath(QStringLiteral("missing.wav"));
    ASSERT_TRUE(m_lists->HandleOrderRecord(sampleRecord("A2", 0, "e", 5)).has_value());
    EXPECT_TRUE(m_sound.played().isEmpty());
}

TEST_F(TrackListsTest, FiltersByServerAndExpert)
{
    m_lists->LoadExpertList("5,alpha,A\r\n7,alpha,A2\r\n7,beta,B");
    m_lists->HandleOrderRecord(sampleRecord("1", 0, "alpha", 5));
    m_lists->HandleOrderRecord(sampleRecord("2", 0, "alpha", 7));
    m_lists->HandleOrderRecord(sampleRecord("3", 1, "beta", 7));
    m_lists->HandleOrderRecord(sampleRecord("2", 1, "alpha", 7));

    // Row 0 is the header and row 1 stands for all experts, so the third row below them is out of
    // reach here and row 3 is the second expert of the list.
    m_lists->GridMasterClickCell(3); // alpha on server 7
    EXPECT_EQ(m_lists->SelectedServer(), QStringLiteral("7"));
    EXPECT_EQ(m_lists->SelectedExpert(), QStringLiteral("alpha"));
    // The header and the two records of order 2. The alpha on server 5 is another expert, so its
    // order stays out.
    ASSERT_EQ(m_lists->GridEntrust.rowCount(), 3);
    EXPECT_TRUE(entrust(10, 1).contains(QStringLiteral("已报")));
    EXPECT_TRUE(entrust(10, 2).contains(QStringLiteral("已成")));
    // Ids are not positions: the link of a redrawn row uses the entry with that id.
    EXPECT_TRUE(entrust(2, 1).contains(QStringLiteral("href=\"http://seven/home/grzy.asp?userid=alpha\"")));

    m_lists->GridMasterClickCell(1);
    EXPECT_EQ(m_lists->SelectedServer(), QStringLiteral("0"));
    EXPECT_TRUE(m_lists->SelectedExpert().isEmpty());
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 5) << "all four orders";
    EXPECT_TRUE(entrust(2, 1).contains(QStringLiteral("http://five"))) << "server 5 first";

    m_lists->GridMasterClickCell(0);
    // The selection made by the click on row 1 is still in place.
    EXPECT_EQ(m_lists->SelectedServer(), QStringLiteral("0")) << "the header row selects nothing";

    // An empty expert means all experts of the server: alpha's two orders and beta's one, plus the
    // header.
    m_lists->ShowOrders(QStringLiteral("7"), QString());
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 4);
    m_lists->ShowOrders(QStringLiteral("6"), QString());
    // No orders for server 6, so the grid keeps its header and a single blank row.
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 2);
    EXPECT_TRUE(m_lists->GridEntrust.rowTexts(1).join(QString()).isEmpty());

    // A live record lands at AlertCount, whatever the view shows.
    m_lists->HandleOrderRecord(sampleRecord("4", 0, "beta", 7));
    // Four alerts came before, so the fifth goes to row 5, and the grid grows from its two rows to
    // six.
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 6);
    EXPECT_TRUE(entrust(10, 5).contains(QStringLiteral("已报")));
}

TEST_F(TrackListsTest, RefreshByTrackStatus)
{
    m_lists->LoadExpertList("5,alpha,A");
    m_lists->HandleOrderRecord(sampleRecord("1", 0, "alpha", 5));
    m_lists->HandleOrderRecord(sampleRecord("1", 0, "other", 7));

    m_lists->setTrackStatus(2);
    // With a status other than 0 the refresh gives just a message to show: no request is wanted,
    // and the stored orders stay.
    const TrackLists::RefreshOutcome refused = m_lists->btnRefreshClick();
    EXPECT_FALSE(refused.requestOrders);
    EXPECT_EQ(refused.message, QStringLiteral("您并非订制用户，如有疑问，请与客服人员联系！"));
    EXPECT_EQ(m_lists->AlertCount(), 2) << "nothing changes";
    m_lists->setTrackStatus(1);
    EXPECT_EQ(m_lists->btnRefreshClick().message,
              QStringLiteral("您的ID已被认定为非法ID，如有疑问，请与客服人员联系！"));
    m_lists->setTrackStatus(3);
    EXPECT_EQ(m_lists->btnRefreshClick().message,
              QStringLiteral("该帐号已经从其它IP登录了，您不能再从服务器获得高手跟踪数据，请重新登录！"));

    m_lists->setTrackStatus(0);
    EXPECT_TRUE(m_lists->btnRefreshClick().requestOrders);
    // The allowed refresh empties the store before the server sends the orders anew; otherwise
    // they would be taken for repeats and not shown.
    EXPECT_EQ(m_lists->AlertCount(), 0);
    EXPECT_TRUE(m_lists->registry().lists().empty());
    EXPECT_EQ(m_lists->GridEntrust.rowCount(), 2);
    // Three rows are the header, the row for all experts and alpha. The expert "other" came in
    // through an order and not through the list, so its row is gone.
    ASSERT_EQ(m_lists->GridMaster.rowCount(), 3) << "the kept expert list again, without the unlisted expert";
    EXPECT_EQ(masterRow(2)[4], QStringLiteral("alpha"));
    EXPECT_TRUE(m_lists->HandleOrderRecord(sampleRecord("1", 0, "alpha", 5)).has_value()) << "new again";
}

TEST_F(TrackListsTest, HistoryOfTheSelectedExpert)
{
    // Nothing has been clicked yet, so there is a message and no address. A caller can tell the
    // two outcomes apart by which of them is filled.
    EXPECT_EQ(m_lists->btnHistoryClick().message, QStringLiteral("请在高手列表中选择一个高手。"));
    EXPECT_TRUE(m_lists->btnHistoryClick().address.isEmpty());
    m_lists->LoadExpertList("5,a&b=1,A");
    m_lists->GridMasterClickCell(2);
    const TrackLists::HistoryOutcome history = m_lists->btnHistoryClick();
    EXPECT_TRUE(history.message.isEmpty());
    // The id is percent-encoded, & as %26 and = as %3D, or the site would read it as a further
    // parameter. The spaces around the = in the url entry do not reach the address.
    EXPECT_EQ(history.address, QStringLiteral("http://site/home/history.asp?userid=a%26b%3D1"));
}

// A new list rebuilds the rows but leaves the orders alone: alpha's count of 2 is read back from
// the store, and beta, new to the list, starts at 0.
TEST_F(TrackListsTest, ReloadedListKeepsStoredCounts)
{
    m_lists->LoadExpertList("5,alpha,A");
    m_lists->HandleOrderRecord(sampleRecord("1", 0, "alpha", 5));
    m_lists->HandleOrderRecord(sampleRecord("1", 1, "alpha", 5));
    m_lists->LoadExpertList("5,alpha,A\r\n5,beta,B");
    EXPECT_EQ(masterRow(2)[2], QStringLiteral("2"));
    EXPECT_EQ(masterRow(3)[2], QStringLiteral("0"));
}

} // namespace
} // namespace morlix::test
