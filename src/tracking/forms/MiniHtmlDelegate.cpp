#include "tracking/forms/MiniHtmlDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace morlix {

namespace {

void setUp(QTextDocument& document, const QStyleOptionViewItem& option, const QString& text)
{
    document.setDefaultFont(option.font);
    document.setDocumentMargin(2);
    document.setHtml(qtRichText(text));
}

} // namespace

QString qtRichText(const QString& miniHtml)
{
    static const QRegularExpression colourName(QStringLiteral("color=\"cl([A-Za-z]+)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = miniHtml;
    text.replace(colourName, QStringLiteral("color=\"\\1\""));
    return text;
}

void MiniHtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QTextDocument document;
    setUp(document, item, text);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(area.left(), area.top() + (area.height() - document.size().height()) / 2);
    painter->setClipRect(area.translated(-area.topLeft()));
    document.drawContents(painter);
    painter->restore();
}

QSize MiniHtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    setUp(document, item, item.text);
    return QSize(static_cast<int>(document.idealWidth()), static_cast<int>(document.size().height()));
}

} // namespace morlix
