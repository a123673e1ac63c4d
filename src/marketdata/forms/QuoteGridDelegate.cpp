#include "marketdata/forms/QuoteGridDelegate.h"

#include "common/forms/StringGridTableModel.h"
#include "marketdata/QuoteGridDrawing.h"

#include <QPainter>

namespace morlix {

QuoteGridDelegate::QuoteGridDelegate(Kind kind, const StringGrid& grid, const StringGridTableModel& model,
                                     QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_grid(grid), m_model(model)
{
}

QuoteGridDelegate::~QuoteGridDelegate() = default;

void QuoteGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const int row = m_model.gridRow(index.row());
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    std::optional<CellLook> look = m_kind == Kind::Quotes
                                       ? quoteCellLook(m_grid, index.column(), row, selected)
                                       : bookCellLook(m_grid, index.column(), row);
    if (!look) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (m_stale && row > 0)
        look->font = GridColors::stale;
    painter->save();
    if (look->background)
        painter->fillRect(option.rect, QColor::fromRgb(*look->background));
    painter->setPen(QColor::fromRgb(look->font));
    painter->setFont(option.font);
    // The margin is measured from the edge the text is aligned to; the other side keeps the whole
    // cell, so a text as wide as the cell is not cut short by a margin it does not touch.
    const bool left = look->align == CellLook::Align::Left;
    QRect area =
        left ? option.rect.adjusted(look->margin, 0, 0, 0) : option.rect.adjusted(0, 0, -look->margin, 0);
    Qt::Alignment alignment = left ? Qt::AlignLeft : Qt::AlignRight;
    if (look->vertical == CellLook::Vertical::Top) {
        area.setTop(area.top() + look->margin);
        alignment |= Qt::AlignTop;
    } else {
        alignment |= Qt::AlignVCenter;
    }
    painter->drawText(area, static_cast<int>(alignment), look->text);
    painter->restore();
}

} // namespace morlix
