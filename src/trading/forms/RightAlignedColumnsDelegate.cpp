/*
 * Supplies cell alignment by column: initStyleOption passes the column number to alignmentOf and
 * writes the answer into the style option.
 */
#include "trading/forms/RightAlignedColumnsDelegate.h"

namespace morlix {

RightAlignedColumnsDelegate::RightAlignedColumnsDelegate(int firstRightColumn, QObject* parent)
    : QStyledItemDelegate(parent), m_firstRightColumn(firstRightColumn)
{
}

RightAlignedColumnsDelegate::~RightAlignedColumnsDelegate() = default;

Qt::Alignment RightAlignedColumnsDelegate::alignmentOf(int column) const
{
    return (column >= m_firstRightColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void RightAlignedColumnsDelegate::initStyleOption(QStyleOptionViewItem* option,
                                                  const QModelIndex& index) const
{
    // The base call sets displayAlignment too, taking it from the model, so the override has to
    // follow it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = alignmentOf(index.column());
}

} // namespace morlix
