#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morlix {

class StringGrid;

// The funds grid GridMoney: column 0 names the account's figures, column 1 holds them as the service
// sends them (row 0 is the header).
inline constexpr int moneyGridRows = 15;
inline constexpr int moneyValueColumn = 1;
inline constexpr int availableFundsRow = 2;
inline constexpr int totalAssetsRow = 3;

// Two columns, 15 rows, the names in column 0 and the header of column 1.
void SetupMoneyGrid(StringGrid& GridMoney);
// Column 1 becomes the header, the initial capital, then the profile's money values in order; values
// beyond the last row are dropped and rows without a value become empty.
void FillMoneyValues(StringGrid& GridMoney, const QString& initialCapital, const QStringList& moneyValues);

// How column 1 of `row` is shown. The rule is positional: with R rows, rows 1 to R-5 are amounts
// ("%.2n"), rows whole numbers ("%.n"), the last two rows their text; a cell that is not
// a number shows as zero in the numeric rows. Row 0 shows its text.
QString MoneyDisplayText(const StringGrid& GridMoney, int row);

// The body of a money.dll reply: available funds, then total assets, split at the first comma.
struct MoneyReply
{
    QString available;
    QString totalAssets;
};
// Nothing when the body has no comma or either part is not a number, so a damaged reply changes no
// figure.
std::optional<MoneyReply> ParseMoneyReply(const QString& body);
void ApplyMoneyReply(StringGrid& GridMoney, const MoneyReply& reply);

} // namespace morlix
