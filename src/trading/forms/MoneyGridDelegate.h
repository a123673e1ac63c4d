#pragma once

#include <QStyledItemDelegate>

namespace morlix {

class StringGrid;
class StringGridTableModel;

// Paints the funds grid: rows in alternating white and cream bands, and the figures of column 1 by
// the grid's positional display rule, right-aligned 5 pixels from the cell's right edge.
class MoneyGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoneyGridDelegate)

public:
    static constexpr QRgb creamBand = 0xFFFBF0;

    // The grid and its model must outlive the delegate.
    MoneyGridDelegate(const StringGrid& grid, const StringGridTableModel& model, QObject* parent = nullptr);
    ~MoneyGridDelegate() override;

    // What a model cell shows.
    QString cellText(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const StringGrid& m_grid;
    const StringGridTableModel& m_model;
};

} // namespace morlix
