/*
 * Stores a table of cells and announces changes to whoever shows it. Each row in m_rows is kept
 * m_columnCount cells long, so one bounds check in contains() is enough before indexing. Changes
 * of shape are announced by one signal before and one after the data changes, while text and
 * colour changes go through reportCells(), which emits at once or, inside a batch, widens the
 * rectangle in m_changed until the outermost endUpdate().
 */
#include "common/StringGrid.h"

#include "common/CommaText.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace morlix {

namespace {

// A grid is changed only on its own thread, the user-interface thread, where its views read it: a
// worker hands its rows over by a queued call instead.
void expectOwnThread(const QObject& grid)
{
    // Q_ASSERT_X is compiled out of ordinary release builds, so there a call from another thread
    // goes unnoticed.
    Q_ASSERT_X(QThread::currentThread() == grid.thread(), "StringGrid", "changed outside its thread");
}

} // namespace

StringGrid::StringGrid(int columnCount, int rowCount, QObject* parent) : QObject(parent)
{
    m_columnCount = std::max(columnCount, 0);
    // emptyRow() reads m_columnCount, which is why the column count is set first. Negative counts
    // become zero.
    m_rows.fill(emptyRow(), std::max(rowCount, 0));
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
}

StringGrid::~StringGrid() = default;

int StringGrid::columnCount() const
{
    return m_columnCount;
}

int StringGrid::rowCount() const
{
    return static_cast<int>(m_rows.size());
}

bool StringGrid::contains(int column, int row) const
{
    return column >= 0 && column < m_columnCount && row >= 0 && row < rowCount();
}

StringGrid::Row StringGrid::emptyRow() const
{
    return Row(m_columnCount);
}

// Called after the row count changes. With row 4 current and three rows left, the current row
// becomes 2; with none left it becomes -1, and the first row added afterwards becomes current. The
// empty case is tested apart because std::clamp needs its upper bound not below its lower one.
void StringGrid::keepCurrentRowInside()
{
    const int inside = m_rows.isEmpty() ? -1 : std::clamp(m_currentRow, 0, rowCount() - 1);
    if (inside != m_currentRow) {
        m_currentRow = inside;
        Q_EMIT currentRowChanged(m_currentRow);
    }
}

void StringGrid::setColumnCount(int count)
{
    expectOwnThread(*this);
    count = std::max(count, 0);
    if (count == m_columnCount) {
        return;
    }
    Q_EMIT columnsAboutToChange();
    m_columnCount = count;
    // Every row has to reach the new length before columnsChanged, since a receiver may read any
    // cell inside the new bounds.
    for (Row& row : m_rows) {
        row.resize(count);
    }
    Q_EMIT columnsChanged();
}

void StringGrid::setRowCount(int count)
{
    expectOwnThread(*this);
    count = std::max(count, 0);
    const int old = rowCount();
    if (count > old) {
        // The range is inclusive and is announced while rowCount() still gives the old count:
        // growing from 3 to 5 rows reports 3 to 4, and shrinking from 5 to 3 reports the same
        // range as removed.
        Q_EMIT rowsAboutToBeInserted(old, count - 1);
        m_rows.insert(old, count - old, emptyRow());
        Q_EMIT rowsInserted(old, count - 1);
    } else if (count < old) {
        Q_EMIT rowsAboutToBeRemoved(count, old - 1);
        m_rows.resize(count);
        Q_EMIT rowsRemoved(count, old - 1);
    }
    keepCurrentRowInside();
}

QString StringGrid::cell(int column, int row) const
{
    return contains(column, row) ? m_rows[row][column].text : QString();
}

void StringGrid::setCell(int column, int row, const QString& text)
{
    expectOwnThread(*this);
    // Writing the text a cell already has emits nothing, so a repeated refresh with the same
    // values causes no repaint.
    if (!contains(column, row) || m_rows[row][column].text == text) {
        return;
    }
    m_rows[row][column].text = text;
    reportCells(column, row, column, row);
}

std::shared_ptr<GridAttachment> StringGrid::attachment(int column, int row) const
{
    return contains(column, row) ? m_rows[row][column].attachment : nullptr;
}

// Emits no signal, so a view is not told of a new record. A null record detaches the old one,
// which is destroyed if the grid held the last reference.
void StringGrid::setAttachment(int column, int row, std::shared_ptr<GridAttachment> record)
{
    expectOwnThread(*this);
    if (contains(column, row)) {
        m_rows[row][column].attachment = std::move(record);
    }
}

std::optional<GridColor> StringGrid::fontColor(int column, int row) const
{
    return contains(column, row) ? m_rows[row][column].color : std::nullopt;
}

void StringGrid::setFontColor(int column, int row, std::optional<GridColor> color)
{
    expectOwnThread(*this);
    // Two empty optionals compare equal, so clearing the colour of an uncoloured cell is no
    // change.
    if (!contains(column, row) || m_rows[row][column].color == color) {
        return;
    }
    m_rows[row][column].color = color;
    reportCells(column, row, column, row);
}

int StringGrid::currentRow() const
{
    return m_currentRow;
}

void StringGrid::setCurrentRow(int row)
{
    expectOwnThread(*this);
    const int inside = m_rows.isEmpty() ? -1 : std::clamp(row, 0, rowCount() - 1);
    if (inside != m_currentRow) {
        m_currentRow = inside;
        Q_EMIT currentRowChanged(m_currentRow);
    }
}

// A row outside the grid gives columnCount() empty texts, not an empty list, because cell()
// answers each read.
QStringList StringGrid::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < m_columnCount; ++column) {
        texts.append(cell(column, row));
    }
    return texts;
}

QStringList StringGrid::columnTexts(int column) const
{
    QStringList texts;
    for (int row = 0; row < rowCount(); ++row) {
        texts.append(cell(column, row));
    }
    return texts;
}

void StringGrid::setRowTexts(int row, const QStringList& items)
{
    expectOwnThread(*this);
    // Without columns the reported range would end at column -1, so nothing is reported.
    if (row < 0 || row >= rowCount() || m_columnCount == 0) {
        return;
    }
    // With three columns, the items "a" and "b" give "a", "b" and an empty text. Attachments and
    // colours stay as they were.
    for (int column = 0; column < m_columnCount; ++column) {
        m_rows[row][column].text = column < items.size() ? items[column] : QString();
    }
    reportCells(0, row, m_columnCount - 1, row);
}

void StringGrid::setRowCommaText(int row, QStringView commaText)
{
    setRowTexts(row, splitCommaText(commaText));
}

void StringGrid::setColumnTexts(int column, const QStringList& items)
{
    expectOwnThread(*this);
    if (column < 0 || column >= m_columnCount || m_rows.isEmpty()) {
        return;
    }
    for (int row = 0; row < rowCount(); ++row) {
        m_rows[row][column].text = row < items.size() ? items[row] : QString();
    }
    reportCells(column, 0, column, rowCount() - 1);
}

void StringGrid::setColumnCommaText(int column, QStringView commaText)
{
    setColumnTexts(column, splitCommaText(commaText));
}

void StringGrid::insertRow(int row)
{
    expectOwnThread(*this);
    // The row equal to rowCount() is allowed here, as the place for appending, but not in
    // deleteRow().
    if (row < 0 || row > rowCount()) {
        return;
    }
    Q_EMIT rowsAboutToBeInserted(row, row);
    m_rows.insert(row, emptyRow());
    Q_EMIT rowsInserted(row, row);
    // The current row is an index and does not follow its contents: with row 2 current, inserting
    // at 0 leaves 2 current, which now holds the former row 1.
    keepCurrentRowInside();
}

void StringGrid::deleteRow(int row)
{
    expectOwnThread(*this);
    if (row < 0 || row >= rowCount()) {
        return;
    }
    Q_EMIT rowsAboutToBeRemoved(row, row);
    m_rows.removeAt(row);
    Q_EMIT rowsRemoved(row, row);
    keepCurrentRowInside();
}

void StringGrid::clearRow(int row)
{
    expectOwnThread(*this);
    if (row < 0 || row >= rowCount() || m_columnCount == 0) {
        return;
    }
    m_rows[row] = emptyRow();
    reportCells(0, row, m_columnCount - 1, row);
}

// A batch keeps only the bounding rectangle: changes at column 1, row 2 and at column 3, row 5
// become columns 1 to 3, rows 2 to 5, including cells that did not change.
void StringGrid::reportCells(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    if (m_updateDepth == 0) {
        Q_EMIT cellsChanged(firstColumn, firstRow, lastColumn, lastRow);
        return;
    }
    if (!m_changed) {
        m_changed = Span{firstColumn, firstRow, lastColumn, lastRow};
        return;
    }
    m_changed->firstColumn = std::min(m_changed->firstColumn, firstColumn);
    m_changed->firstRow = std::min(m_changed->firstRow, firstRow);
    m_changed->lastColumn = std::max(m_changed->lastColumn, lastColumn);
    m_changed->lastRow = std::max(m_changed->lastRow, lastRow);
}

void StringGrid::beginUpdate()
{
    expectOwnThread(*this);
    ++m_updateDepth;
}

void StringGrid::endUpdate()
{
    expectOwnThread(*this);
    // An endUpdate() without a beginUpdate() stops at the first test, so the depth cannot go below
    // zero.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // The span is emptied before the signal goes out, so a receiver that starts a batch of its own
    // does not inherit it.
    const std::optional<Span> changed = std::exchange(m_changed, std::nullopt);
    if (!changed)
        return;
    // Rows or columns dropped during the batch take their changes with them.
    const int lastColumn = std::min(changed->lastColumn, m_columnCount - 1);
    const int lastRow = std::min(changed->lastRow, rowCount() - 1);
    // Changes in rows 2 to 9 of a grid cut to five rows are reported as 2 to 4; cut to two rows,
    // the range is empty and nothing is emitted.
    if (changed->firstColumn <= lastColumn && changed->firstRow <= lastRow)
        Q_EMIT cellsChanged(changed->firstColumn, changed->firstRow, lastColumn, lastRow);
}

} // namespace morlix
