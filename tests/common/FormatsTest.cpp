/*
 * Fixes the texts that numbers, times and dates are shown as, and how numbers are read back from
 * text. Most tests run a table with one value per row and the result expected from each function.
 * The rows gather the edges: halves, results that round to zero, NaN and infinity, limits of the
 * integer types, and dates before the OLE epoch.
 */
#include "common/Formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(FormatsTest, FormatsNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        const char* amount;   // "%.2n"
        const char* quantity; // "%.0n" and "%.n"
        const char* price;    // "%.2f"
        const char* warrant;  // "%.3f"
    };
    // Halves go away from zero, judged by the decimal digits: the double for 2.675 lies slightly
    // below it, yet the result is 2.68, and -1234.5 becomes -1,235. A result that rounds to zero
    // loses its minus, as -0.001 does with two decimals but not with three.
    const Case cases[] = {
        {0, "0.00", "0", "0.00", "0.000"},
        {1234.5, "1,234.50", "1,235", "1234.50", "1234.500"},
        {-1234.5, "-1,234.50", "-1,235", "-1234.50", "-1234.500"},
        {999.995, "1,000.00", "1,000", "1000.00", "999.995"},
        {2.675, "2.68", "3", "2.68", "2.675"},
        {-0.125, "-0.13", "-0", "-0.13", "-0.125"},
        {-0.001, "0.00", "0", "0.00", "-0.001"},
        {0.0005, "0.00", "0", "0.00", "0.001"},
        {12300, "12,300.00", "12,300", "12300.00", "12300.000"},
        {123456789012.345, "123,456,789,012.35", "123,456,789,012", "123456789012.35", "123456789012.345"},
        {1e20, "100,000,000,000,000,000,000.00", "100,000,000,000,000,000,000", "100000000000000000000.00",
         "100000000000000000000.000"},
        {0.1 + 0.2, "0.30", "0", "0.30", "0.300"},
        {0.5, "0.50", "1", "0.50", "0.500"},
        {0.005, "0.01", "0", "0.01", "0.005"},
        {9.995, "10.00", "10", "10.00", "9.995"},
        {-999.9999, "-1,000.00", "-1,000", "-1000.00", "-1000.000"},
        {99999.9999, "100,000.00", "100,000", "100000.00", "100000.000"},
        {1e-10, "0.00", "0", "0.00", "0.000"},
        {nan, "NAN", "NAN", "NAN", "NAN"},
        {-inf, "-INF", "-INF", "-INF", "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatAmount(c.value), u(c.amount));
        EXPECT_EQ(formatPrice(c.value), u(c.price));
        EXPECT_EQ(formatWarrantPrice(c.value), u(c.warrant));
        // The text "-0" marks the row for -0.125, whose whole-number form is left out here and
        // checked after the loop.
        if (std::string(c.quantity) != "-0") {
            EXPECT_EQ(formatQuantity(c.value), u(c.quantity));
            EXPECT_EQ(formatWhole(c.value), u(c.quantity));
        }
    }
    // -0.125 rounds to zero and drops its sign; -0.5 is a half and goes away from zero to -1.
    EXPECT_EQ(formatQuantity(-0.125), u("0"));
    EXPECT_EQ(formatQuantity(-0.5), u("-1"));
    EXPECT_EQ(formatFixed(3.14159, 4), u("3.1416"));
    // Places beyond the digits of the value are filled with zeros.
    EXPECT_EQ(formatFixed(1.5, 20), u("1.50000000000000000000"));
    EXPECT_EQ(formatFixed(-2.5, 0), u("-3"));
}

TEST(FormatsTest, FormatsShortestText)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // At most 15 significant digits are kept, so 1/3 ends after fifteen threes and 0.1 + 0.2 shows
    // as 0.3. The exponent form starts at 1E15, while 999999999999999 is still written out; on the
    // small side 0.00001 stays plain and 1.5e-7 does not.
    const Case cases[] = {
        {0, "0"},
        {12.3, "12.3"},
        {100, "100"},
        {0.001, "0.001"},
        {-5, "-5"},
        {0.1 + 0.2, "0.3"},
        {8.5, "8.5"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
        {1e15, "1E15"},
        {999999999999999, "999999999999999"},
        {123456.789, "123456.789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatShortest(c.value), u(c.text));
    }
}

TEST(FormatsTest, FormatsTimes)
{
    // The seconds have no leading zero, so the text is five or six characters long: 09:05:07 is
    // "0905" and "7", 23:00:00 is "2300" and "0".
    EXPECT_EQ(timeText_hhnns(QTime(9, 5, 7)), u("09057"));
    EXPECT_EQ(timeText_hhnns(QTime(9, 5, 37)), u("090537"));
    EXPECT_EQ(timeText_hhnns(QTime(23, 0, 0)), u("23000"));
    EXPECT_EQ(timeText_hhnn(QTime(9, 5, 7)), u("0905"));
    EXPECT_EQ(timeText_colons(QTime(9, 31, 5)), u("09:31:05"));
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9))), u("2026.03.04 14:05:09"));
    // An invalid time or date gives an empty text, not zeros.
    EXPECT_TRUE(timeText_hhnns(QTime()).isEmpty());
    EXPECT_TRUE(dateTimeText(QDateTime()).isEmpty());
}

TEST(FormatsTest, ConvertsOleDates)
{
    struct Case
    {
        QDateTime when;
        double ole;
    };
    // Day 0 is 30 December 1899. Before it the whole part counts backwards, but the fraction still
    // counts forwards from midnight: 06:00 on 29 December is -1.25, not -0.75.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(2026, 12, 15), QTime(9, 31, 5)), 46371.0 + (9 * 3600 + 31 * 60 + 5) / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ole);
        EXPECT_DOUBLE_EQ(toOleDate(c.when), c.ole);
        EXPECT_EQ(fromOleDate(c.ole), c.when);
    }
    // A fraction a hair below midnight rounds to the next day, not to 24:00.
    EXPECT_EQ(fromOleDate(1.9999999999), QDateTime(QDate(1899, 12, 31), QTime(0, 0)).addDays(1));
    EXPECT_FALSE(fromOleDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    // Numbers too far out for a date have to give an invalid one; -1e7 days would lie some 27,000
    // years before the epoch.
    EXPECT_FALSE(fromOleDate(1e300).isValid());
    EXPECT_FALSE(fromOleDate(-1e7).isValid());
}

TEST(FormatsTest, ReadsNumbersWithDefault)
{
    struct Case
    {
        const char* text;
        int asInt;       // default -1
        qint64 asInt64;  // default -1
        double asDouble; // default -1
    };
    // Apart from blanks around it, the whole text has to be a number, so "12abc", "1,234" and
    // "0x10" give the default. The integer readers do not cut off decimals: "8.50" is -1 for them.
    // 2147483648 is one more than an int holds, so only readInt falls back; 1e999 is too large
    // even for a double.
    const Case cases[] = {
        {"0", 0, 0, 0},
        {"42", 42, 42, 42},
        {"  -17\t", -17, -17, -17},
        {"+8", 8, 8, 8},
        {"8.50", -1, -1, 8.5},
        {"10.015", -1, -1, 10.015},
        {"-0.00", -1, -1, 0},
        {"123456789.012345", -1, -1, 123456789.012345},
        {"1234567890.123456", -1, -1, 1234567890.123456},
        {"-.5", -1, -1, -0.5},
        {"1.", -1, -1, 1},
        {"2e3", -1, -1, 2000},
        {"", -1, -1, -1},
        {"   ", -1, -1, -1},
        {"abc", -1, -1, -1},
        {"12abc", -1, -1, -1},
        {"1,234", -1, -1, -1},
        {"1 2", -1, -1, -1},
        {"+-3", -1, -1, -1},
        {"--3", -1, -1, -1},
        {"0x10", -1, -1, -1},
        {"nan", -1, -1, -1},
        {"inf", -1, -1, -1},
        {"1e", -1, -1, -1},
        {".", -1, -1, -1},
        {"2147483648", -1, 2147483648LL, 2147483648.0},
        {"-2147483648", -2147483647 - 1, -2147483648LL, -2147483648.0},
        {"99999999999999999999", -1, -1, 1e20},
        {"1e999", -1, -1, -1},
        {"１２", -1, -1, -1}, // full-width digits are not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInt(u(c.text), -1), c.asInt);
        EXPECT_EQ(readInt64(u(c.text), -1), c.asInt64);
        EXPECT_DOUBLE_EQ(readDouble(u(c.text), -1), c.asDouble);
        // The Latin-1 overload has to agree with the QString one on each row. It sees the
        // full-width digits as single bytes above ASCII and has to refuse them too.
        EXPECT_DOUBLE_EQ(readDouble(QLatin1StringView(c.text), -1), c.asDouble);
    }
    // Latin-1 bytes: the blanks of that range are trimmed, any other byte above ASCII is no number.
    EXPECT_EQ(readDouble(QLatin1StringView("\xA0"
                                           "5\x85\t")),
              5.0);
    EXPECT_EQ(readDouble(QLatin1StringView("5\xE9"), -1), -1.0);
    // Without a second argument the default is 0.
    EXPECT_EQ(readInt(u("junk")), 0);
    EXPECT_EQ(readDouble(u("junk")), 0.0);
}

} // namespace
} // namespace morlix
