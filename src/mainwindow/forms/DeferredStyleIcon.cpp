/*
 * Wraps a function that makes an icon in a QIcon engine, so that the real icon is made at its
 * first use. Painting, pixmaps and size queries go through icon(), which runs the function once
 * and keeps the result, while isNull and key answer without running it. The style variant supplies
 * a function that asks a widget's style for a standard icon.
 */
#include "mainwindow/forms/DeferredStyleIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace morlix {

namespace {

class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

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
    // ribbon at the first layout; the icon is not made for that.
    bool isNull() override { return m_made && m_icon.isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // Qt clones the engine when a shared icon detaches. A clone made before the first use runs the
    // function again for itself; a later one carries the finished icon.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    DeferredIconEngine(const DeferredIconEngine& other) = default;

    const QIcon& icon()
    {
        if (!m_made) {
            m_icon = m_make();
            m_made = true;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine(std::move(make)));
}

QIcon deferredStyleIcon(const QWidget& owner, QStyle::StandardPixmap which)
{
    // The icon can outlive its widget, so the pointer is a guarded one that turns null with the
    // widget, and the application's style then answers. The style is looked up at the first use,
    // not when the icon is handed out.
    return deferredIcon([owner = QPointer<const QWidget>(&owner), which] {
        const QStyle* style = owner ? owner->style() : QApplication::style();
        return style->standardIcon(which);
    });
}

} // namespace morlix
