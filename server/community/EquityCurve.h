#pragma once

#include "store/AssetHistory.h"

#include <QList>
#include <QString>

namespace morlix::server {

// An account's assets since it joined as an inline SVG line: the capital at the start, every day's
// close, and `now` as the last point; the capital runs across as a dashed base line. Only numbers and
// dates go into it.
QString equityCurveSvg(double capital, const QList<ClosingAssets>& days, double now);

} // namespace morlix::server
