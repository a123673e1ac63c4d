#include "mainwindow/forms/DeferredStyleIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace morlix {

namespace {

class DeferredStyleIconEngine final : public QIconEngine
{
public:
    DeferredStyleIconEngine(const QWidget& owner, QStyle::StandardPixmap which)
        : m_owner(&owner), m_which(which)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // A tool button asks whether its icon is null when it measures itself, for every page of the
    // ribbon at the first layout; the styles' standard icons are never null, so it is not made for that.
    bool isNull() override { return m_made && m_icon.isNull(); }
    QString key() const override { return QStringLiteral("DeferredStyleIconEngine"); }
    QIconEngine* clone() const override { return new DeferredStyleIconEngine(*this); }

private:
    DeferredStyleIconEngine(const DeferredStyleIconEngine& other) = default;

    const QIcon& icon()
    {
        if (!m_made) {
            const QStyle* style = m_owner ? m_owner->style() : QApplication::style();
            m_icon = style->standardIcon(m_which);
            m_made = true;
        }
        return m_icon;
    }

    QPointer<const QWidget> m_owner;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QIcon deferredStyleIcon(const QWidget& owner, QStyle::StandardPixmap which)
{
    return QIcon(new DeferredStyleIconEngine(owner, which));
}

} // namespace morlix
