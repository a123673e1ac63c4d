/*
 * Shows grid cells whose text carries simple HTML, and sets the alignment of plain cells by
 * column. Markup first passes through qtRichText, which rewrites it into attributes Qt
 * understands, and then into a temporary QTextDocument that serves both painting and measuring.
 * The style still draws the rest of the cell, so selection and row colours look as in other grids.
 */
#include "tracking/forms/MiniHtmlDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace morlix {

namespace {

void setUp(QTextDocument& document, const QStyleOptionViewItem& option, const QString& text, bool right)
{
    document.setDefaultFont(option.font);
    document.setDocumentMargin(2);
    QTextOption layout(right ? Qt::AlignRight : Qt::AlignLeft);
    // Without wrapping, a long text runs on and is clipped at the cell's edge instead of growing a
    // second line.
    layout.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(layout);
    document.setHtml(qtRichText(text));
}

} // namespace

QString qtRichText(const QString& miniHtml)
{
    static const QRegularExpression colourName(QStringLiteral("color=\"cl([A-Za-z]+)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    // The mini-HTML size is in points, Qt's size attribute a step from 1 to 7.
    static const QRegularExpression fontSize(QStringLiteral("size=\"(\\d+)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = miniHtml;
    // Only the "cl" prefix goes: color="clRed" becomes color="Red".
    text.replace(colourName, QStringLiteral("color=\"\\1\""));
    // As an example, size="9" becomes style="font-size:9pt".
    text.replace(fontSize, QStringLiteral("style=\"font-size:\\1pt\""));
    return text;
}

MiniHtmlDelegate::MiniHtmlDelegate(QList<int> rightAlignedColumns, QObject* parent)
    : QStyledItemDelegate(parent), m_rightAligned(std::move(rightAlignedColumns))
{
}

void MiniHtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The text is taken out before the style draws the item, otherwise the raw markup would appear
    // beneath the rendered text.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    QTextDocument document;
    setUp(document, item, text, m_rightAligned.contains(index.column()));
    // Right alignment needs a width to align against, so the document gets that of the text area.
    document.setTextWidth(area.width());
    painter->save();
    // Centres the document vertically: one 16 high in an area of 20 starts 2 below its top.
    painter->translate(area.left(), area.top() + (area.height() - document.size().height()) / 2);
    // The clip is read in the moved coordinates, hence a rectangle that starts at the origin.
    painter->setClipRect(area.translated(-area.topLeft()));
    document.drawContents(painter);
    painter->restore();
}

QSize MiniHtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    setUp(document, item, item.text, false);
    return QSize(static_cast<int>(document.idealWidth()), static_cast<int>(document.size().height()));
}

AlignedColumnsDelegate::AlignedColumnsDelegate(QList<int> rightAlignedColumns, QObject* parent)
    : QStyledItemDelegate(parent), m_rightAligned(std::move(rightAlignedColumns))
{
}

void AlignedColumnsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class goes first because it fills in the alignment from the model, which is then
    // replaced.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment =
        Qt::AlignVCenter | (m_rightAligned.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft);
}

} // namespace morlix
