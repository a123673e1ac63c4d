/*
 * Presents a grid as a read-only table model without copying it: reads go straight to the grid,
 * with the row shifted by m_offset, which is 1 when the first row serves as header and 0
 * otherwise. In the other direction the grid's signals drive the model. A change of rows or
 * columns comes as a pair of signals, where the first opens a Qt insert, remove or reset and the
 * second closes it, and m_pending remembers for rows which kind was opened. The grid must
 * therefore emit the pairs in order and not nest them.
 */
#include "common/forms/StringGridTableModel.h"

#include "common/StringGrid.h"

#include <QColor>

#include <algorithm>

namespace morlix {

StringGridTableModel::StringGridTableModel(StringGrid& grid, HeaderRow header, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_offset(header == HeaderRow::FromFirstRow ? 1 : 0)
{
    connect(&grid, &StringGrid::cellsChanged, this, &StringGridTableModel::onCellsChanged);
    connect(&grid, &StringGrid::rowsAboutToBeInserted, this, &StringGridTableModel::onRowsAboutToBeInserted);
    connect(&grid, &StringGrid::rowsInserted, this, &StringGridTableModel::onRowsInserted);
    connect(&grid, &StringGrid::rowsAboutToBeRemoved, this, &StringGridTableModel::onRowsAboutToBeRemoved);
    connect(&grid, &StringGrid::rowsRemoved, this, &StringGridTableModel::onRowsRemoved);
    // A change of columns is a full reset, which makes views drop their selection and persistent
    // indexes.
    connect(&grid, &StringGrid::columnsAboutToChange, this, [this] { beginResetModel(); });
    connect(&grid, &StringGrid::columnsChanged, this, [this] { endResetModel(); });
}

StringGridTableModel::~StringGridTableModel() = default;

int StringGridTableModel::gridRow(int modelRowNumber) const
{
    return modelRowNumber + m_offset;
}

int StringGridTableModel::modelRow(int gridRowNumber) const
{
    return gridRowNumber - m_offset;
}

int StringGridTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent gives 0. The max keeps an empty grid with a header
    // row at 0 instead of -1.
    return parent.isValid() ? 0 : std::max(m_grid.rowCount() - m_offset, 0);
}

int StringGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant StringGridTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int row = gridRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.cell(index.column(), row);
    case Qt::ForegroundRole:
        if (const auto color = m_grid.fontColor(index.column(), row)) {
            return QColor::fromRgb(*color);
        }
        return {};
    default:
        return {};
    }
}

QVariant StringGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Everything but the text of a header taken from the grid falls through to Qt's default, which
    // numbers the sections from 1.
    if (m_offset == 1 && orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_grid.columnCount()) {
        return m_grid.cell(section, 0);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StringGridTableModel::onCellsChanged(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    // One edit can span header and data. With a header, grid rows 0 to 2 announce the header and
    // then model rows max(-1, 0) = 0 to 1; grid row 0 alone gives last = -1, so no data change is
    // emitted.
    if (firstRow < m_offset) {
        Q_EMIT headerDataChanged(Qt::Horizontal, firstColumn, lastColumn);
    }
    const int first = std::max(modelRow(firstRow), 0);
    const int last = modelRow(lastRow);
    if (last >= first) {
        Q_EMIT dataChanged(index(first, firstColumn), index(last, lastColumn));
    }
}

void StringGridTableModel::onRowsAboutToBeInserted(int first, int last)
{
    if (first < m_offset) {
        m_pending = Pending::Reset; // the header row moves down into the data
        beginResetModel();
        return;
    }
    m_pending = Pending::Insert;
    // The model's numbers are needed here: under a header, grid rows 3 to 4 are model rows 2 to 3.
    beginInsertRows({}, modelRow(first), modelRow(last));
}

void StringGridTableModel::onRowsInserted()
{
    if (m_pending == Pending::Reset) {
        endResetModel();
    } else if (m_pending == Pending::Insert) {
        endInsertRows();
    }
    m_pending = Pending::None;
}

void StringGridTableModel::onRowsAboutToBeRemoved(int first, int last)
{
    // Removing the header row turns a data row into the header, which beginRemoveRows cannot
    // express, so the model is reset.
    if (first < m_offset) {
        m_pending = Pending::Reset;
        beginResetModel();
        return;
    }
    m_pending = Pending::Remove;
    beginRemoveRows({}, modelRow(first), modelRow(last));
}

void StringGridTableModel::onRowsRemoved()
{
    if (m_pending == Pending::Reset) {
        endResetModel();
    } else if (m_pending == Pending::Remove) {
        endRemoveRows();
    }
    m_pending = Pending::None;
}

} // namespace morlix
