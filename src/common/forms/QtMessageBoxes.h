#pragma once

#include "common/MessageBoxes.h"

namespace morlix {

// Message boxes as QMessageBox, owned by the active window when there is one. The text is shown as
// plain text (a server's reply can never turn into markup) and its "\r\n" line breaks break lines.
// Buttons carry the usual Chinese texts; Escape or the close box answers Cancel or No.
class QtMessageBoxes final : public MessageBoxes
{
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons = MessageButtons::Ok) override;
};

} // namespace morlix
