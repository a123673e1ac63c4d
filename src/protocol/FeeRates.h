#pragma once

#include <QStringView>

namespace morlix {

// The contest's fees, as shares of an order's amount. The contest server charges them and the client
// shows figures that include them, so both read them from here.

// Taken on top of a buy's amount: 0.0015 for a warrant (kind StockKind::Warrant), 0.002 otherwise.
double buyFeeRate(int kind);
// Taken from a sell's proceeds: nothing for a warrant, 0.001 otherwise.
double sellFeeRate(int kind);
// A holding's break-even rate over its cost: a buy's and a sell's fee together.
double breakEvenRate(int kind);

// The same for a six-digit code.
double buyFeeRateOfCode(QStringView code);
double breakEvenRateOfCode(QStringView code);

} // namespace morlix
