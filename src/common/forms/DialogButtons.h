#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

namespace morlix {

struct DialogButtons
{
    QPushButton* ok;
    QPushButton* cancel;
};

// The right-aligned "确定"/"取消" row that closes the option dialogs; OK is the default button.
DialogButtons addOkCancelRow(QBoxLayout& layout, QWidget* dialog);

} // namespace morlix
