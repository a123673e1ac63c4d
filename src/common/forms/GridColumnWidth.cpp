#include "common/forms/GridColumnWidth.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace morlix {

namespace {

// Room for the cell's margins on both sides.
constexpr int cellPadding = 10;

} // namespace

int columnWidthFor(const QWidget& widget, int designedWidth, const QString& widestText)
{
    return std::max(designedWidth, widget.fontMetrics().horizontalAdvance(widestText) + cellPadding);
}

} // namespace morlix
