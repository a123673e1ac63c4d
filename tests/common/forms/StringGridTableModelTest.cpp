/*
 * Checks the model that shows a StringGrid in Qt views, with the grid's first row as either header
 * or data. When it is the header, model row r is grid row r + 1, an offset that runs through the
 * expectations. The model tester reports broken rules as warnings, so WarningsFail is installed
 * before the model and tester are made. The second test edits the grid and watches the model's
 * signals.
 */
#include "common/forms/StringGridTableModel.h"
#include "GuiApplication.h"
#include "common/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Turns every warning (QAbstractItemModelTester reports broken model rules as warnings) into a test
// failure while it lives.
class WarningsFail
{
public:
    // The message handler is global to the process, so the previous one is kept and put back on
    // destruction. A copy would restore it a second time, which is why copying is deleted.
    WarningsFail() { m_previous = qInstallMessageHandler(&WarningsFail::handle); }
    ~WarningsFail() { qInstallMessageHandler(m_previous); }
    WarningsFail(const WarningsFail&) = delete;
    WarningsFail& operator=(const WarningsFail&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            ADD_FAILURE() << message.toStdString();
        }
    }
    QtMessageHandler m_previous = nullptr;
};

TEST(StringGridTableModelTest, ShowsCellsColoursAndHeader)
{
    test::guiApplication();
    StringGrid grid(2, 3);
    grid.setRowCommaText(0, u("代码,名称"));
    grid.setRowCommaText(1, u("600000,浦发银行"));
    // Arguments are column, then row: column 1 of grid row 2 appears below as model index (1, 1).
    grid.setFontColor(1, 2, 0x008000);
    const WarningsFail warningsFail;
    StringGridTableModel model(grid, StringGridTableModel::HeaderRow::FromFirstRow);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u("名称"));
    EXPECT_EQ(model.index(0, 1).data().toString(), u("浦发银行"));
    EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x80, 0));
    // A cell without a colour gives an invalid variant, which leaves a view to use its own text
    // colour.
    EXPECT_FALSE(model.index(0, 1).data(Qt::ForegroundRole).isValid());

    StringGridTableModel plain(grid);
    EXPECT_EQ(plain.rowCount(), 3);
    EXPECT_EQ(plain.index(0, 0).data().toString(), u("代码"));
}

TEST(StringGridTableModelTest, FollowsTheGrid)
{
    test::guiApplication();
    StringGrid grid(2, 1);
    grid.setRowCommaText(0, u("代码,名称"));
    const WarningsFail warningsFail;
    StringGridTableModel model(grid, StringGridTableModel::HeaderRow::FromFirstRow);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Going from one grid row to three adds two data rows under the header, announced as one
    // insertion of model rows 0 to 1.
    grid.setRowCount(3);
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 1);

    grid.setCell(1, 2, u("平安银行"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 1));
    // Grid row 0 is the header, so this edit is announced through headerDataChanged.
    grid.setCell(0, 0, u("股票代码"));
    EXPECT_EQ(header.size(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u("股票代码"));

    grid.insertRow(0); // the header row moves into the data: the model starts over
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString());
    // Removing the blank row makes the old header the header again. The next call removes the
    // empty first data row, which leaves the header and one stock.
    grid.deleteRow(0);
    grid.deleteRow(1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), u("平安银行"));
    grid.setColumnCount(3);
    EXPECT_EQ(model.columnCount(), 3);
    // With no grid rows there is no header to subtract either, so the count is 0 and not -1.
    grid.setRowCount(0);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace morlix
