#pragma once

#include <QAbstractTableModel>

namespace morlix {

class StringGrid;

// Shows a StringGrid in a Qt item view: the cell texts as DisplayRole, their font colours as
// ForegroundRole. With HeaderRow::FromFirstRow the grid's row 0 is the horizontal header and grid
// row r is model row r - 1. The grid must outlive the model.
class StringGridTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StringGridTableModel)

public:
    enum class HeaderRow { None, FromFirstRow };

    explicit StringGridTableModel(StringGrid& grid, HeaderRow header = HeaderRow::None,
                                  QObject* parent = nullptr);
    ~StringGridTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The grid row shown at a model row, and back (-1 for the header row).
    int gridRow(int modelRow) const;
    int modelRow(int gridRow) const;

private:
    void onCellsChanged(int firstColumn, int firstRow, int lastColumn, int lastRow);
    void onRowsAboutToBeInserted(int first, int last);
    void onRowsInserted();
    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsRemoved();

    enum class Pending { None, Insert, Remove, Reset };

    StringGrid& m_grid;
    int m_offset; // grid rows above the first model row
    Pending m_pending = Pending::None;
};

} // namespace morlix
