#pragma once

#include <QWidget>

class QWindow;

namespace morlix {

// The quote host: an empty panel that adopts the window of the external quote program, which then
// fills it and follows its size. Only the X11 desktop can adopt another program's window; elsewhere
// the handle is kept and the panel stays empty.
class TFormFlashHQ final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormFlashHQ)

public:
    explicit TFormFlashHQ(QWidget* parent = nullptr);

    // True when the window was embedded.
    bool Adopt(quintptr nativeWindow);
    bool hasAdopted() const { return m_container != nullptr; }

private:
    QWidget* m_container = nullptr;
};

} // namespace morlix
