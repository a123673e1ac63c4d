/*
 * Draws each cell of the funds grid itself: paint fills the background, sets pen and font, then
 * draws the text that cellText picks after mapping the model index back to the grid.
 */
#include "trading/forms/MoneyGridDelegate.h"

#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "trading/FundsGrid.h"

#include <QPainter>

namespace morlix {

MoneyGridDelegate::MoneyGridDelegate(const StringGrid& grid, const StringGridTableModel& model,
                                     QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid), m_model(model)
{
}

MoneyGridDelegate::~MoneyGridDelegate() = default;

QString MoneyGridDelegate::cellText(const QModelIndex& index) const
{
    // Grid cells and the display rule are addressed by grid row, so the model's row is translated
    // first.
    const int row = m_model.gridRow(index.row());
    if (index.column() == moneyValueColumn)
        return MoneyDisplayText(m_grid, row);
    return m_grid.cell(index.column(), row);
}

void MoneyGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Banding goes by model row: row 0 is white, row 1 cream. fromRgb ignores the alpha byte,
    // which creamBand leaves at zero, so the colour is opaque.
    const QColor band = index.row() % 2 == 0 ? QColor(Qt::white) : QColor::fromRgb(creamBand);
    painter->fillRect(option.rect, selected ? option.palette.highlight().color() : band);
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    painter->setFont(option.font);
    constexpr int margin = 5;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const Qt::Alignment alignment =
        (index.column() == moneyValueColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->drawText(textRect, static_cast<int>(alignment), cellText(index));
}

} // namespace morlix
