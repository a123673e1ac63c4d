/*
 * Turns key presses into ShortCut values, shows their text and signals the owner, which decides
 * whether to keep them.
 */
#include "settings/forms/HotKeyEdit.h"

#include <QKeyEvent>

namespace morlix {

namespace {
// Has no text form and fails isAcceptedHotKey, so an unsupported key is still reported and can
// then be turned down.
constexpr ShortCut UnknownKeyCode = 0xFF;
}

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setText(shortCutToText(m_hotKey));
}

void HotKeyEdit::setHotKey(ShortCut value)
{
    m_hotKey = value;
    setText(shortCutToText(value));
}

ShortCut HotKeyEdit::fromKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        // 0 lets keyPressEvent wait for the real key while Ctrl, say, is held.
        return 0;
    default:
        break;
    }
    ShortCut code = UnknownKeyCode;
    // F3 gives 112 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        code = static_cast<ShortCut>(shortcut::F1 + (key - Qt::Key_F1));
    else if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
             key == Qt::Key_Space)
        code = static_cast<ShortCut>(key);
    if (modifiers & Qt::ShiftModifier)
        code |= shortcut::Shift;
    if (modifiers & Qt::ControlModifier)
        code |= shortcut::Ctrl;
    if (modifiers & Qt::AltModifier)
        code |= shortcut::Alt;
    return code;
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
        ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier)) {
        // Ignoring passes the key on to the parent, so the dialog still sees Esc and plain Return.
        event->ignore();
        return;
    }
    ShortCut value = 0;
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete) {
        value = fromKeyPress(key, event->modifiers());
        if (value == 0) {
            event->accept();
            return;
        }
    }
    // Set before the signal, as the slot reads hotKey() and may clear it; setHotKey emits nothing,
    // so that cannot loop.
    setHotKey(value);
    event->accept();
    Q_EMIT hotKeyChanged();
}

} // namespace morlix
