#include "marketdata/QuoteReply.h"

#include "common/Formats.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QByteArray recordWithVolume(const QByteArray& shares)
{
    QByteArray text = "600000,A,1,10.5,1,10.01,10.02," + shares + ",10000,10,10";
    for (int slot = 1; slot <= 20; ++slot)
        text += ",b" + QByteArray::number(slot);
    return text;
}

QString lotsCell(const QByteArray& shares)
{
    const auto rows = ProcessQuoteReply(recordWithVolume(shares), "1600000");
    if (!rows.ok() || rows->size() != 1 || rows->front().cells.size() != quoteColumnCount)
        return QStringLiteral("<no row>");
    return rows->front().cells[col(QuoteColumn::VolumeLots)];
}

// Plain share counts take an integer path; it must agree with the general one (read the number,
// divide by 100, format as a quantity) on ties, on the longest counts it takes and beyond them.
TEST(QuoteFigures, LotsAgreeWithTheGeneralQuantityFormat)
{
    struct Case
    {
        const char* shares;
        const char* lots;
    };
    const Case cases[] = {
        {"0", "0"},
        {"49", "0"},
        {"50", "1"},
        {"149", "1"},
        {"150", "2"},
        {"250", "3"},
        {"000150", "2"},
        {"99949", "999"},
        {"99950", "1,000"},
        {"123456789012345", "1,234,567,890,123"},
        {"999999999999999", "10,000,000,000,000"},
        {"1234567890123456", "12,345,678,901,235"},
        {"+150", "2"},
        {"1.5e4", "150"},
        {"12a", "0"},
        {"", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shares);
        const QByteArray shares(c.shares);
        EXPECT_EQ(lotsCell(shares), QString::fromLatin1(c.lots));
        EXPECT_EQ(lotsCell(shares), formatQuantity(readDouble(QString::fromLatin1(shares)) / 100));
    }
}

} // namespace
} // namespace morlix::test
