#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace morlix {

// A record attached to a grid cell; grid users derive their own and read them back with
// StringGrid::attachmentAs<T>().
class GridAttachment
{
public:
    virtual ~GridAttachment() = default;
};

// A font colour as 0xRRGGBB.
using GridColor = quint32;

// The cells of a string grid, addressed by (column, row) as the trading logic addresses them: a text,
// an optional attached record and an optional font colour per cell, a current row. Row 0 is the
// header row when the view says so. Reads outside the grid give an empty text and nothing attached;
// writes outside it are ignored. Lives on the user-interface thread; the signals let a view follow.
class StringGrid final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StringGrid)

public:
    explicit StringGrid(int columnCount = 0, int rowCount = 0, QObject* parent = nullptr);
    ~StringGrid() override;

    int columnCount() const;
    int rowCount() const;
    // New columns and rows are empty; dropped ones lose their cells.
    void setColumnCount(int count);
    void setRowCount(int count);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    std::shared_ptr<GridAttachment> attachment(int column, int row) const;
    template <typename T> std::shared_ptr<T> attachmentAs(int column, int row) const
    {
        return std::dynamic_pointer_cast<T>(attachment(column, row));
    }
    void setAttachment(int column, int row, std::shared_ptr<GridAttachment> record);

    // None means the view's default colour.
    std::optional<GridColor> fontColor(int column, int row) const;
    void setFontColor(int column, int row, std::optional<GridColor> color);

    // -1 when the grid has no rows.
    int currentRow() const;
    // Clamped into the grid.
    void setCurrentRow(int row);

    QStringList rowTexts(int row) const;
    QStringList columnTexts(int column) const;
    // The row's texts become the items in order; items beyond the last column are dropped and
    // cells without an item become empty.
    void setRowTexts(int row, const QStringList& items);
    void setRowCommaText(int row, QStringView commaText);
    // The same for a column, down the rows.
    void setColumnTexts(int column, const QStringList& items);
    void setColumnCommaText(int column, QStringView commaText);

    // Inserts an empty row before `row` (rowCount() appends).
    void insertRow(int row);
    void deleteRow(int row);
    // Empties the texts, attachments and colours of a row; the row stays.
    void clearRow(int row);

    // Cell changes between beginUpdate and the matching endUpdate are reported by one cellsChanged
    // when the outermost endUpdate runs, covering every changed cell that still exists, so a view
    // repaints once per batch rather than once per cell. Row and column changes are reported at once.
    void beginUpdate();
    void endUpdate();

Q_SIGNALS:
    void cellsChanged(int firstColumn, int firstRow, int lastColumn, int lastRow);
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void columnsAboutToChange();
    void columnsChanged();
    void currentRowChanged(int row);

private:
    struct Cell
    {
        QString text;
        std::shared_ptr<GridAttachment> attachment;
        std::optional<GridColor> color;
    };
    using Row = QList<Cell>;

    bool contains(int column, int row) const;
    void reportCells(int firstColumn, int firstRow, int lastColumn, int lastRow);
    Row emptyRow() const;
    void keepCurrentRowInside();

    int m_columnCount = 0;
    QList<Row> m_rows;
    int m_currentRow = -1;
    int m_updateDepth = 0;
    struct Span
    {
        int firstColumn, firstRow, lastColumn, lastRow;
    };
    std::optional<Span> m_changed; // cells changed in the current batch
};

// Holds a grid in one update batch for its lifetime.
class GridUpdateBatch
{
public:
    explicit GridUpdateBatch(StringGrid& grid) : m_grid(grid) { m_grid.beginUpdate(); }
    ~GridUpdateBatch() { m_grid.endUpdate(); }
    GridUpdateBatch(const GridUpdateBatch&) = delete;
    GridUpdateBatch& operator=(const GridUpdateBatch&) = delete;

private:
    StringGrid& m_grid;
};

} // namespace morlix
