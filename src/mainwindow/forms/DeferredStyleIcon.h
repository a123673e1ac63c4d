#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace morlix {

// A style's standard icon that is asked of the style only when it is first drawn or measured. The
// style makes every size of a standard icon at once, which costs about a millisecond an icon; the
// ribbon has two dozen, most on tabs and menus that are not shown at first.
[[nodiscard]] QIcon deferredStyleIcon(const QWidget& owner, QStyle::StandardPixmap which);

} // namespace morlix
