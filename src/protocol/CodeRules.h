#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace morlix {

// What a six-digit code alone says about a security. Client and contest server share these rules, so
// both sides always agree on a stock's market, kind and quote code.

// Kind numbers of ClassifyCode.
namespace StockKind {
inline constexpr int AShare = 0;
inline constexpr int BShare = 1;
inline constexpr int Warrant = 2;
inline constexpr int Index = 3;
inline constexpr int ClosedEndFund = 4;
inline constexpr int ExchangeTradedFund = 5;
inline constexpr int GrowthBoard = 8;
inline constexpr int Unclassified = 9;
} // namespace StockKind

// The kind number 0-9 of a code; 9 for a code that is not six characters long or that no rule
// names.
int ClassifyCode(QByteArrayView code);
int ClassifyCode(QStringView code);
// The letter of a kind number ('A', 'B', 'Z', 'I', 'F', 'E', 'T', 'N', 'C'), or 0 for kind 9.
char kindLetterOf(int kind);
// The kind number of a letter of kindLetterOf; StockKind::Unclassified for any other character.
int kindOfLetter(char letter);
// The letter of a code's kind as text, empty when the code is not classified.
QByteArray StockKindLetter(QByteArrayView code);
QByteArray StockKindLetter(QStringView code);

// Shanghai when the code has six characters and its first two read as a number of 40 or more.
bool isShanghaiCode(QByteArrayView code);
bool isShanghaiCode(QStringView code);
// "SH" or "SZ".
QByteArray MarketOfCode(QByteArrayView code);
QByteArray MarketOfCode(QStringView code);
// The seven-character code of the quote service: "1" + code for Shanghai, "0" + code for Shenzhen.
QByteArray QuoteCode(QByteArrayView code);
QByteArray QuoteCode(QStringView code);

} // namespace morlix
