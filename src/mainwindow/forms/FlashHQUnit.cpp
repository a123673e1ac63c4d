/*
 * Embeds another program's window in a panel: Adopt wraps the native handle in a container widget,
 * which the margin-free layout stretches over the panel.
 */
#include "mainwindow/forms/FlashHQUnit.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWindow>

namespace morlix {

TFormFlashHQ::TFormFlashHQ(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool TFormFlashHQ::Adopt(quintptr nativeWindow)
{
    // A second call returns false and leaves the first window in place.
    if (m_container != nullptr || nativeWindow == 0 || QGuiApplication::platformName() != u"xcb")
        return false;
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(nativeWindow));
    if (foreign == nullptr)
        return false;
    m_container = QWidget::createWindowContainer(foreign, this);
    layout()->addWidget(m_container);
    return true;
}

} // namespace morlix
