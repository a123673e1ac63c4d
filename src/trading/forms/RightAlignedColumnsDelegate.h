#pragma once

#include <QStyledItemDelegate>

namespace morlix {

// Figures read best right-aligned: columns from `firstRightColumn` on are drawn against the cell's
// right edge, the columns before it (codes, names) against the left.
class RightAlignedColumnsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RightAlignedColumnsDelegate)

public:
    RightAlignedColumnsDelegate(int firstRightColumn, QObject* parent = nullptr);
    ~RightAlignedColumnsDelegate() override;

    Qt::Alignment alignmentOf(int column) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const int m_firstRightColumn;
};

} // namespace morlix
