#pragma once

#include "settings/UserSettings.h"

#include <QLineEdit>

namespace morlix {

// An edit that takes the next key pressed in it as a shortcut and shows its text. Backspace and
// Delete clear it; Tab and Esc keep their usual meaning in the dialog.
class HotKeyEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotKeyEdit)

public:
    explicit HotKeyEdit(QWidget* parent = nullptr);

    ShortCut hotKey() const { return m_hotKey; }
    // Sets the shortcut without announcing a change.
    void setHotKey(ShortCut value);

    // The shortcut of a key press: F1 to F24, letters, digits and the blank by their key codes, any
    // other key by a code no command accepts; modifiers in the high bits. 0 for a modifier alone.
    static ShortCut fromKeyPress(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // The user pressed a key that changed the shortcut.
    void hotKeyChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ShortCut m_hotKey = 0;
};

} // namespace morlix
