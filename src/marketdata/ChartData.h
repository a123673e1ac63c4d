#pragma once

#include "protocol/ChartReply.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace morlix {

// The two charts of a stock: the trading day's minute line and its daily candles.
enum class ChartKind { Minute, Day };

// How many daily bars the client asks for: the most a quote server gives.
inline constexpr int chartDayCount = 500;

// The address of a quote server's chart request for one quote code (market digit and six digits).
QByteArray chartRequestAddress(QByteArrayView serverUrl, QByteArrayView quoteCode, ChartKind kind);

// The average of the closes of the `days` bars up to each bar; 0 where fewer bars came before.
std::vector<double> movingAverage(const std::vector<DayBar>& bars, int days);

} // namespace morlix
