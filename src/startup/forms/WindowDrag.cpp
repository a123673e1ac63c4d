/*
 * Filters the handle's mouse events and, when no system move can be started, moves the window
 * itself from press to release, keeping the grabbed point under the cursor.
 */
#include "startup/forms/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace morlix {

WindowDrag::WindowDrag(QWidget* handle) : QObject(handle), m_handle(handle)
{
    handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return false;
    QWidget* window = m_handle->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWindow* handle = window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        // Reached only when no system move began. A press at (500,300) on a window at (400,250)
        // stores (100,50); moving to (520,310) then puts the window at (420,260).
        m_dragging = true;
        m_grabOffset = mouse->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace morlix
