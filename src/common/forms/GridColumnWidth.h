#pragma once

#include <QString>

class QWidget;

namespace morlix {

// Grid layouts give their column widths in pixels for the small default font of the desktop they
// were drawn for. With a larger font a right-aligned number would lose its leading digits, so a
// column is widened to show `widestText` in the widget's own font; it never becomes narrower.
[[nodiscard]] int columnWidthFor(const QWidget& widget, int designedWidth, const QString& widestText);

} // namespace morlix
