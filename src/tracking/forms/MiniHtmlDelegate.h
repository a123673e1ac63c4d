#pragma once

#include <QStyledItemDelegate>

namespace morlix {

// The mini-HTML of the grids and alerts as Qt rich text: the colour names the texts use ("clRed",
// "clBlack", "clblue") become colours Qt knows.
QString qtRichText(const QString& miniHtml);

// Draws cells whose text is mini-HTML.
class MiniHtmlDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiniHtmlDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace morlix
