#pragma once

#include <QDateTime>

namespace morlix {

// Calendar rules of the client, all on the local clock. Times of day are compared by hour and minute
// only ("hhnn"), so 15:00:59 still counts as 15:00. There is no holiday list. They live here, below
// both market data and trading, because the quote schedule and the order checks both apply them.

// Monday to Friday.
bool isTradingDay(const QDate& day);
bool isTradingDay(const QDateTime& when);
// A trading day from 09:20 to 15:00, both included: zero volume at both best levels means suspended.
bool inSuspensionCheckWindow(const QDateTime& when);
// From 15:01 to 16:29 on any day: no order or cancel is sent.
bool inSettlementWindow(const QDateTime& when);
// A trading day from 09:20 to 15:05, both included: quotes are polled.
bool inQuoteWindow(const QDateTime& when);

} // namespace morlix
