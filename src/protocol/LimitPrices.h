#pragma once

#include <QStringView>

#include <optional>

namespace morlix {

// A stock's daily price limits, in yuan, each a whole number of cents.
struct LimitPrices
{
    double upper = 0.0;
    double lower = 0.0;
};

// The limits for rate r around previous close p: (1 ± r) × p, each rounded half up to the cent.
LimitPrices CalcLimitPrices(double rate, double prevClose);

// The limit rate a stock's name gives: 0.05 when "ST" stands anywhere in it ("*ST" too), else 0.1.
double limitRateOf(QStringView name);

// The limits of a stock of kind `kind` (ClassifyCode), or none: warrants, newly listed stocks (a name
// that begins with "N") and stocks without a positive previous close have no limits.
std::optional<LimitPrices> stockLimitPrices(int kind, QStringView name, double prevClose);

} // namespace morlix
