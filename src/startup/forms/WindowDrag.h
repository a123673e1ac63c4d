#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace morlix {

// Lets a borderless window be moved by dragging one of its widgets (its picture) with the left
// button. The window manager moves it where it can; otherwise the window follows the mouse itself.
class WindowDrag final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDrag)

public:
    // Installs itself on `handle`, whose window is the one moved.
    explicit WindowDrag(QWidget* handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_handle;
    bool m_dragging = false;
    QPoint m_grabOffset;
};

} // namespace morlix
