#pragma once

#include <QList>
#include <QStyledItemDelegate>

namespace morlix {

// The mini-HTML of the grids and alerts as Qt rich text: the colour names the texts use ("clRed",
// "clBlack", "clblue") become colours Qt knows.
QString qtRichText(const QString& miniHtml);

// Draws cells whose text is mini-HTML, left aligned except in the columns given.
class MiniHtmlDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiniHtmlDelegate)

public:
    MiniHtmlDelegate(QList<int> rightAlignedColumns, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QList<int> m_rightAligned;
};

// Draws plain cells, left aligned except in the columns given.
class AlignedColumnsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlignedColumnsDelegate)

public:
    AlignedColumnsDelegate(QList<int> rightAlignedColumns, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const QList<int> m_rightAligned;
};

} // namespace morlix
