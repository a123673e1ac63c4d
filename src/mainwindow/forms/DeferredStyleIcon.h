#pragma once

#include <QIcon>
#include <QStyle>

#include <functional>

class QWidget;

namespace morlix {

// An icon that `make` makes only when the icon is first drawn; measuring a button does not make it.
// `make` must not give a null icon.
[[nodiscard]] QIcon deferredIcon(std::function<QIcon()> make);

// A style's standard icon that is asked of the style only when it is first drawn. The style makes
// every size of a standard icon at once, which costs about a millisecond an icon; the ribbon has two
// dozen, most on tabs and menus that are not shown at first.
[[nodiscard]] QIcon deferredStyleIcon(const QWidget& owner, QStyle::StandardPixmap which);

} // namespace morlix
