/*
 * Checks the HTML text built for a tracked order, both as a row of grid cells and as the lines of
 * an alert. An order record goes in with a label, a site address and a page path, and a list of
 * strings comes out, in a black font while the order is reported and in a red one once it is
 * filled. Text from the server is escaped through a cache that the tests hand to both builders.
 */
#include "TrackTestData.h"

#include "common/GbkCodec.h"
#include "tracking/TrackOrderText.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString black(const QString& text)
{
    return QStringLiteral("<FONT color=\"clBlack\">") + text + QStringLiteral("</FONT>");
}

QString red(const QString& text)
{
    return QStringLiteral("<FONT color=\"clRed\">") + text + QStringLiteral("</FONT>");
}

// GoogleTest builds a new fixture for each test, so the cache starts empty and no test depends on
// names another one stored.
class TrackOrderText : public ::testing::Test
{
protected:
    ShownTextCache m_texts;
};

TEST_F(TrackOrderText, RowReportedOrder)
{
    const QStringList row =
        trackOrderRow(sampleRecord("A1", 0), QStringLiteral("一区"), QStringLiteral("http://s1"),
                      QStringLiteral("/grzy.asp?userid="), m_texts);
    // Cell 0 and the deal price in cell 8 are bare empty strings without a font tag. The blanks
    // around the stock name survive here, while the alert lines drop them.
    const QStringList expected = {
        QString(),
        black(QStringLiteral("一区")),
        black(QStringLiteral("<A href=\"http://s1/grzy.asp?userid=expert1\">股神老王</A>")),
        black(QStringLiteral("600519")),
        black(QStringLiteral(" 茅台 ")),
        black(QStringLiteral("买入")),
        black(QStringLiteral("1680.50")),
        black(QStringLiteral("300")),
        QString(),
        black(QStringLiteral("2025.12.15 09:30:00")),
        black(QStringLiteral("已报")),
    };
    EXPECT_EQ(row, expected);
}

TEST_F(TrackOrderText, RowFilledOrderIsRedWithItsDeal)
{
    const QStringList row =
        trackOrderRow(sampleRecord("A1", 1), QStringLiteral("未知"), QString(), QString(), m_texts);
    EXPECT_EQ(row[1], red(QStringLiteral("未知")));
    // With an empty site and path the link is just the expert id.
    EXPECT_EQ(row[2], red(QStringLiteral("<A href=\"expert1\">股神老王</A>")));
    EXPECT_EQ(row[8], red(QStringLiteral("1680.00")));
    EXPECT_EQ(row[9], red(QStringLiteral("2025.12.15 09:31:00")));
    EXPECT_EQ(row[10], red(QStringLiteral("已成")));
}

TEST_F(TrackOrderText, RowServerTextIsEscaped)
{
    TrackOrderRecord r = sampleRecord();
    // The id lands inside the href attribute, so its quote has to be escaped, or it would end the
    // attribute and let the rest become a tag of its own.
    r.ExpertId = "x\"><img src=y>";
    r.ExpertName = "<b>Li</b>";
    r.StockName = "A&B";
    const QStringList row =
        trackOrderRow(r, QStringLiteral("一区"), QStringLiteral("http://s1"), QString(), m_texts);
    EXPECT_EQ(row[2], black(QStringLiteral(
                          "<A href=\"http://s1x&quot;&gt;&lt;img src=y&gt;\">&lt;b&gt;Li&lt;/b&gt;</A>")));
    EXPECT_EQ(row[4], black(QStringLiteral("A&amp;B")));
    EXPECT_TRUE(trackAlertLines(r, m_texts)[0].contains(QStringLiteral("&lt;b&gt;Li&lt;/b&gt;操作跟踪")));
}

TEST_F(TrackOrderText, AlertReportedAndFilledLines)
{
    const QStringList reported = trackAlertLines(sampleRecord("A1", 0), m_texts);
    const QStringList expected = {
        QStringLiteral("<B><FONT face=\"Tahoma\" color=\"clblue\" size=\"9\">股神老王操作跟踪</FONT></B>"),
        QStringLiteral("<BR><BR>"),
        QStringLiteral("<FONT face=\"Tahoma\" color=\"clBlack\" size=\"9\">"),
        QStringLiteral("[09:30:00]<BR>"),
        QStringLiteral("买入 茅台(600519) 300股<BR>"),
        QStringLiteral("委托价格:1680.50"),
        QStringLiteral("</FONT>"),
    };
    EXPECT_EQ(reported, expected);

    const QStringList filled = trackAlertLines(sampleRecord("A1", 1), m_texts);
    EXPECT_EQ(filled[2], QStringLiteral("<FONT face=\"Tahoma\" color=\"clRed\" size=\"9\">"));
    EXPECT_EQ(filled[3], QStringLiteral("[09:31:00]<BR>"));
    EXPECT_EQ(filled[5], QStringLiteral("成交价格:1680.00"));
}

TEST_F(TrackOrderText, AlertFilledWithoutDealTime)
{
    TrackOrderRecord r = sampleRecord("A1", 1);
    // Without a deal time the row falls back to the order time, 09:30:00, while the alert prints
    // zeros.
    r.DealTime = 0;
    EXPECT_EQ(trackAlertLines(r, m_texts)[3], QStringLiteral("[00:00:00]<BR>"));
    EXPECT_EQ(trackOrderRow(r, QString(), QString(), QString(), m_texts)[9],
              red(QStringLiteral("2025.12.15 09:30:00")));
}

TEST_F(TrackOrderText, CachedTextsStayRightPastTheCap)
{
    // Ten more distinct names than the cap go through. Each starts with a less-than sign, so an
    // unescaped answer shows, and the number at its end exposes an answer mixed up with another
    // entry.
    for (int i = 0; i < ShownTextCache::MaxEntries + 10; ++i) {
        const QString name = QStringLiteral("<王") + QString::number(i);
        ASSERT_EQ(m_texts.shown(toGbk(name)), name.toHtmlEscaped()) << i;
    }
    EXPECT_EQ(m_texts.shown(toGbk(u"<王0")), QStringLiteral("&lt;王0"));
}

} // namespace
} // namespace morlix::test
