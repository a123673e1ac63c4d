/*
 * Puts a stretch before two buttons, which pushes the pair to the right edge, and returns both
 * with no signal connected, so clicking them does nothing until the caller connects them.
 */
#include "common/forms/DialogButtons.h"

#include <QBoxLayout>
#include <QPushButton>

namespace morlix {

DialogButtons addOkCancelRow(QBoxLayout& layout, QWidget* dialog)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    return {ok, cancel};
}

} // namespace morlix
