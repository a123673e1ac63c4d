/*
 * Tests the search box that turns typed digits or initials into a stock code and name. The fixture
 * puts an edit box and a list into one window, fills a directory with four stocks and ties them
 * together with a group. Text changes run a query: one match is picked at once, several open the
 * list, and none takes the text itself as the code. While the list is open, keys pressed in the
 * box steer it, and a pick hides it and emits OnSelect.
 */
#include "marketdata/forms/StockSearchGroupUnit.h"

#include "GuiApplication.h"
#include "common/GbkCodec.h"
#include "marketdata/StockSearchUnit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a directory entry of fixed layout: a six-digit code, three blanks, the name in eight
// bytes, then the initials. Four Chinese characters fill the eight bytes exactly, as GBK uses two
// for each; a shorter name is padded with blanks.
QByteArray entry(const char* code, const char16_t* name, const char* initials)
{
    QByteArray gbkName = toGbk(QStringView(name));
    gbkName.append(QByteArray(8 - gbkName.size(), ' '));
    return QByteArray(code) + "   " + gbkName + initials;
}

class StockSearchGroup : public ::testing::Test
{
protected:
    StockSearchGroup()
    {
        guiApplication();
        m_window.resize(400, 300);
        m_edit = new QLineEdit(&m_window);
        m_edit->setGeometry(20, 30, 100, 24);
        m_list = new QListWidget(&m_window);
        // The list shows matches in this order, which the tests rely on when they pick by row.
        m_directory.setItems({entry("600000", u"浦发银行", "PFYH"), entry("600036", u"招商银行", "ZSYH"),
                              entry("000001", u"平安银行", "PAYH"), entry("601398", u"工商银行", "GSYH")});
        m_group = std::make_unique<TStockSearchGroup>(m_edit, m_directory, m_list);
        m_window.show();
    }

    // setText changes the text in one go and so runs a single query, while press sends a real key
    // event that the group can catch before the box sees it.
    void type(const char* text) { m_edit->setText(QString::fromLatin1(text)); }
    void press(Qt::Key key) { QTest::keyClick(m_edit, key); }

    // Owns the box and the list as their parent. The group is declared last and so is destroyed
    // first, while the widgets and the directory it works with still exist.
    QWidget m_window;
    QLineEdit* m_edit;
    QListWidget* m_list;
    TStockSearch m_directory{20};
    std::unique_ptr<TStockSearchGroup> m_group;
};

TEST_F(StockSearchGroup, ListOpensUnderTheBoxWhereTheLayoutPutItLast)
{
    EXPECT_FALSE(m_list->isVisible());
    // A layout moves the box after the group was made.
    m_edit->setGeometry(40, 80, 100, 24);
    type("6");
    ASSERT_TRUE(m_list->isVisible());
    // The list starts at the bottom edge of the moved box: 80 + 24 = 104.
    EXPECT_EQ(m_list->geometry().topLeft(), QPoint(40, 104));
    EXPECT_EQ(m_list->width(), TStockSearchGroup::listWidth);
}

TEST_F(StockSearchGroup, SingleMatchIsPickedAtOnce)
{
    QSignalSpy selected(m_group.get(), &TStockSearchGroup::OnSelect);
    // Lower-case letters match the upper-case initials PFYH, which no other entry contains.
    type("pfyh");
    EXPECT_FALSE(m_list->isVisible());
    EXPECT_EQ(m_group->Code(), u("600000"));
    EXPECT_EQ(m_group->Name(), u("浦发银行"));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().front().value<QLineEdit*>(), m_edit);
}

TEST_F(StockSearchGroup, KeysAfterAPickByTypingGoOnWithTheTypedQuery)
{
    // The box's owner shows the picked code, as the order pages do.
    QObject::connect(m_group.get(), &TStockSearchGroup::OnSelect, m_edit, [this] {
        // Without the blocker, showing the code would count as typing and start a query for the
        // code.
        const QSignalBlocker quiet(m_edit);
        // The name is empty when nothing matched; the typed text then stays in the box.
        if (!m_group->Name().isEmpty())
            m_edit->setText(m_group->Code());
    });
    // The first letter, z, already matches one entry only, so the box shows 600036 while s and y
    // are still to come. They have to extend the query to zs and zsy; as plain text, 600036s would
    // match nothing.
    QTest::keyClicks(m_edit, QStringLiteral("zsy"));
    EXPECT_EQ(m_edit->text(), u("600036"));
    QTest::keyClicks(m_edit, QStringLiteral("h"));
    EXPECT_EQ(m_edit->text(), u("600036"));
    EXPECT_EQ(m_group->Name(), u("招商银行"));

    // Any other edit of the shown code is a query of its own.
    QTest::keyClick(m_edit, Qt::Key_Home);
    QTest::keyClicks(m_edit, QStringLiteral("1"));
    EXPECT_EQ(m_edit->text(), u("1600036"));
    EXPECT_TRUE(m_group->Name().isEmpty());
}

TEST_F(StockSearchGroup, NoMatchTakesTheTypedTextAsCode)
{
    QSignalSpy selected(m_group.get(), &TStockSearchGroup::OnSelect);
    type("999");
    EXPECT_EQ(m_group->Code(), u("999"));
    EXPECT_TRUE(m_group->Name().isEmpty());
    // Clearing the box is reported as well, with an empty code, which makes the second signal.
    type("");
    EXPECT_TRUE(m_group->Code().isEmpty());
    EXPECT_FALSE(m_list->isVisible());
    EXPECT_EQ(selected.size(), 2);
}

TEST_F(StockSearchGroup, SeveralMatchesShowTheListAndKeysWorkIt)
{
    QSignalSpy selected(m_group.get(), &TStockSearchGroup::OnSelect);
    // Matches 600000, 600036 and 601398, but not 000001.
    type("60");
    ASSERT_TRUE(m_list->isVisible());
    EXPECT_EQ(m_list->count(), 3);
    EXPECT_EQ(m_list->currentRow(), 0);
    // The list is as high as its rows plus 5 pixels, up to a limit of 150.
    EXPECT_EQ(m_list->height(), std::min(3 * m_list->sizeHintForRow(0) + 5, 150));
    EXPECT_EQ(m_list->item(0)->text().toUtf8(), u("600000   浦发银行").toUtf8());
    // Opening the list selects its first row but picks nothing yet.
    EXPECT_EQ(selected.size(), 0);

    // Up on the first row stays there instead of wrapping round to the last.
    press(Qt::Key_Up);
    EXPECT_EQ(m_list->currentRow(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(m_list->currentRow(), 2); // stops at the last item
    EXPECT_EQ(m_edit->text(), u("60")); // the keys never reach the box
    // Moves from row 2 to row 1, which is 600036.
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_FALSE(m_list->isVisible());
    EXPECT_EQ(m_group->Code(), u("600036"));
    EXPECT_EQ(m_group->Name(), u("招商银行"));
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(StockSearchGroup, EscapeHidesWithoutPicking)
{
    QSignalSpy selected(m_group.get(), &TStockSearchGroup::OnSelect);
    // All four initials end in YH, so this query lists every entry.
    type("yh");
    ASSERT_TRUE(m_list->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(m_list->isVisible());
    EXPECT_EQ(selected.size(), 0);
    // With the list hidden the keys belong to the box again.
    press(Qt::Key_Return);
    EXPECT_EQ(selected.size(), 0);
}

TEST_F(StockSearchGroup, ClickPicksTheItem)
{
    QSignalSpy selected(m_group.get(), &TStockSearchGroup::OnSelect);
    type("yh");
    ASSERT_EQ(m_list->count(), 4);
    const QRect item = m_list->visualItemRect(m_list->item(2));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(m_list->isVisible());
    EXPECT_EQ(m_group->Code(), u("000001"));
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(StockSearchGroup, ShortEntryGivesEmptyCodeAndName)
{
    // These entries end after 11 bytes, before the eight-byte name is complete. Both match the
    // query, so the list opens and the pick has to cope with an entry too short to be split.
    m_directory.setItems({"600000   AB", "600001   CD"});
    type("60000");
    ASSERT_TRUE(m_list->isVisible());
    press(Qt::Key_Enter);
    EXPECT_TRUE(m_group->Code().isEmpty());
    EXPECT_TRUE(m_group->Name().isEmpty());
}

TEST_F(StockSearchGroup, DestroyedGroupLeavesTheBoxAlone)
{
    // The box outlives the group, so later text changes and keys must no longer lead to it.
    m_group.reset();
    type("pfyh");
    EXPECT_FALSE(m_list->isVisible());
    press(Qt::Key_Down);
}

} // namespace
} // namespace morlix::test
