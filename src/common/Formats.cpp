/*
 * Converts numbers, dates and times to display text and back. Formatting reduces a double to 15
 * significant decimal digits and a power of ten, and builds the text from those integers. Reading
 * accepts a text only as a whole and otherwise returns the caller's default. Doubles try a fast
 * exact path first in both directions and leave the rest to the standard library, so the two paths
 * must agree to the last digit.
 */
#include "common/Formats.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morlix {

namespace {

// A decimal of up to 15 significant digits survives the trip through a double, while digits beyond
// that may be binary noise: 0.1 + 0.2 shows as 0.3 and not as 0.30000000000000004.
constexpr int kSignificant = 15;
constexpr qint64 kMsPerDay = 86'400'000;

constexpr std::uint64_t kLowestWhole = 100'000'000'000'000;    // 10^14
constexpr std::uint64_t kHighestWhole = 1'000'000'000'000'000; // 10^15

// The 15 significant digits of a positive finite value, as an integer from 10^14 to 10^15 - 1, and
// the power of ten of the first digit.
struct Digits
{
    std::uint64_t whole = 0;
    int exponent = 0;

    std::string text() const { return std::to_string(whole); }
};

// Holds 10^0 to 10^15. Its users index it with 1 to 15 when formatting and 0 to 15 when reading.
constexpr std::array<std::uint64_t, kSignificant + 1> wholePowersOfTen()
{
    std::array<std::uint64_t, kSignificant + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}

#ifdef __SIZEOF_INT128__
__extension__ using Wide = unsigned __int128;

// 10^0 to 10^22. A 53-bit significand times 10^22, which has 74 bits, needs at most 127 bits; a
// larger power could overflow Wide.
constexpr int kExactPowers = 23;

constexpr std::array<Wide, kExactPowers> powersOfTen()
{
    std::array<Wide, kExactPowers> powers{};
    Wide power = 1;
    for (Wide& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}

// The same digits as std::to_chars in significantDigits, at a fraction of its cost, for the magnitudes
// of prices, changes and amounts: the double is its 53-bit significand over a power of two, so its
// value times 10^(14 - exponent) fits 128 bits and rounds exactly, ties to even as std::to_chars does.
std::optional<Digits> significantDigitsOfCommonMagnitude(double positive)
{
    if (!(positive >= 1e-8 && positive < 1e15)) {
        return std::nullopt;
    }
    static constexpr std::array<Wide, kExactPowers> powers = powersOfTen();
    constexpr std::uint64_t lowest = kLowestWhole;
    constexpr std::uint64_t highest = kHighestWhole;
    // A normal double: 52 stored bits of significand below an 11-bit exponent biased by 1023.
    const auto bits = std::bit_cast<std::uint64_t>(positive);
    // The stored bits leave out the leading 1 of a normal number, so it is put back. Subnormals,
    // which have no such bit, lie far below the 1e-8 limit above.
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int biasedExponent = static_cast<int>(bits >> 52);
    // positive == significand / 2^shift, with shift from 3 to 80 in this range.
    const int shift = 1075 - biasedExponent;
    // positive lies in [2^power, 2^(power + 1)), so floor(power * log10(2)) is its decimal exponent
    // or one less; 78913 / 2^18 is log10(2) closely enough for these powers.
    const int power = biasedExponent - 1023;
    // The shift rounds down for negative powers too: 0.05 has power -5, and -394565 >> 18 is -2,
    // its decimal exponent.
    int exponent = (power * 78913) >> 18;
    // Corrects the estimate where needed. 12.5 has shift 49 and power 3, so the estimate is 0 and
    // whole comes to 1.25 * 10^15, one digit too many; with exponent 1 the second pass gives
    // 125000000000000.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = kSignificant - 1 - exponent;
        // Just above 1e-8 the estimate can be -9, which would need 10^23; such values go to
        // std::to_chars.
        if (scale < 0 || scale >= kExactPowers) {
            return std::nullopt;
        }
        const Wide scaled = significand * powers[static_cast<std::size_t>(scale)];
        Wide whole = scaled >> shift;
        if (whole < lowest) {
            --exponent;
            continue;
        }
        if (whole >= highest) {
            ++exponent;
            continue;
        }
        const Wide rest = scaled - (whole << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
        // Rounding up can carry into a sixteenth digit. The double just below 10 rounds from
        // 999999999999999 to 10^15, which is stored as 10^14 with exponent 1.
        if (whole == highest) {
            whole = lowest;
            ++exponent;
        }
        return Digits{static_cast<std::uint64_t>(whole), exponent};
    }
    return std::nullopt;
}
#endif

Digits significantDigits(double positive)
{
#ifdef __SIZEOF_INT128__
    if (const auto common = significantDigitsOfCommonMagnitude(positive)) {
        return *common;
    }
#endif
    // "d.dddddddddddddde+XXX"
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, positive, std::chars_format::scientific,
                                      kSignificant - 1);
    Digits d;
    d.whole = static_cast<std::uint64_t>(buffer[0] - '0');
    // buffer[1] is the point, buffer[2] to buffer[15] hold the other 14 digits, buffer[16] is the
    // "e" and buffer[17] the exponent's sign.
    for (const char* digit = buffer + 2; digit != buffer + 1 + kSignificant; ++digit) {
        d.whole = d.whole * 10 + static_cast<std::uint64_t>(*digit - '0');
    }
    const char* at = buffer + 2 + kSignificant;
    const bool negative = *at == '-';
    int exponent = 0;
    for (++at; at != result.ptr; ++at) {
        exponent = exponent * 10 + (*at - '0');
    }
    d.exponent = negative ? -exponent : exponent;
    return d;
}

QString nonFinite(double value)
{
    // Tested first, because a NaN compares false with 0 and would otherwise come out as "INF".
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Works in two stages: first the digits of the rounded number without a point, then the text with
// sign, separators and point placed among them. Negative decimals count as 0.
QString formatDecimals(double value, int decimals, bool separators)
{
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    decimals = std::max(decimals, 0);
    // The shown number as a count of 10^-decimals: the 15 significant digits rounded half up at the
    // last decimal shown, or all of them followed by zeros when they end before it. Figures are
    // formatted for every cell of every quote row, so the common sizes stay on the stack.
    QVarLengthArray<char, 64> units;
    if (value != 0) {
        const Digits d = significantDigits(std::fabs(value));
        // How many of the significant digits stay visible. 1234.567 with 2 decimals has exponent 3
        // and keeps 6, so the unit is 10^9 and the count 123456 rounds up to 123457, shown as
        // "1234.57". Below 0 the value is less than a tenth of the last place, so it rounds to
        // zero.
        const int keep = d.exponent + 1 + decimals;
        std::uint64_t count = 0;
        // With nothing to round off, zeros fill the places after the fifteenth digit: 10^15 with 2
        // decimals keeps 18, that is 15 digits and 3 zeros.
        if (keep >= kSignificant) {
            units.resize(keep);
            std::to_chars(units.begin(), units.begin() + kSignificant, d.whole);
            std::fill(units.begin() + kSignificant, units.end(), '0');
        } else if (keep >= 0) {
            static constexpr auto powers = wholePowersOfTen();
            const std::uint64_t unit = powers[static_cast<std::size_t>(kSignificant - keep)];
            // Rounds the 15 digits and not the binary value. 1.005 is stored slightly below 1.005,
            // but its digits are 100500000000000, so 2 decimals give "1.01". With keep at 0 the
            // unit is 10^15 and only the rounding can give 1: 0.006 becomes "0.01".
            count = d.whole / unit + (d.whole % unit >= unit / 2 ? 1 : 0);
        }
        if (keep < kSignificant && count != 0) {
            char digits[24];
            const auto end = std::to_chars(std::begin(digits), std::end(digits), count).ptr;
            units.append(digits, end - digits);
        }
    }
    // No units means that the value was zero or rounded to it, and then the minus sign is dropped:
    // -0.001 with 2 decimals is "0.00".
    const bool isZero = units.isEmpty();
    // Zeros in front up to "0.00..".
    const qsizetype minimum = decimals + 1;
    // 0.05 with 2 decimals has the single unit digit "5"; padding to three digits gives "005" and
    // so "0.05".
    if (units.size() < minimum) {
        const qsizetype missing = minimum - units.size();
        units.insert(units.begin(), missing, '0');
    }
    const qsizetype integerLength = units.size() - decimals;
    const bool negative = value < 0 && !isZero;
    const qsizetype separatorCount = separators ? (integerLength - 1) / 3 : 0;
    // The length must count every character written below, as the writes through `out` are not
    // bounds-checked. 1234567 has 7 integer digits and so (7 - 1) / 3 = 2 separators.
    QVarLengthArray<char, 64> text((negative ? 1 : 0) + integerLength + separatorCount +
                                   (decimals > 0 ? decimals + 1 : 0));
    char* out = text.data();
    if (negative) {
        *out++ = '-';
    }
    const char* digit = units.constData();
    for (qsizetype i = 0; i < integerLength; ++i) {
        // A comma goes wherever the digits still to come before the point form whole groups of
        // three, but not in front of the first digit.
        if (separators && i > 0 && (integerLength - i) % 3 == 0) {
            *out++ = ',';
        }
        *out++ = *digit++;
    }
    if (decimals > 0) {
        *out++ = '.';
        out = std::copy_n(digit, decimals, out);
    }
    return QString::fromLatin1(text.constData(), out - text.constData());
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Blanks around are dropped; anything beyond ASCII is not part of a number.
std::optional<std::string> asciiNumberText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() >= 0x80) {
            return std::nullopt;
        }
        ascii += static_cast<char>(c.unicode());
    }
    return ascii;
}

template <typename Integer> Integer readInteger(QStringView text, Integer defaultValue)
{
    const auto ascii = asciiNumberText(text);
    if (!ascii || ascii->empty()) {
        return defaultValue;
    }
    const char* first = ascii->data();
    const char* last = first + ascii->size();
    // std::from_chars takes a minus sign but no plus sign, so the plus is skipped here. "+-5" must
    // be refused by hand, or it would read as -5.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') {
            return defaultValue;
        }
    }
    Integer value{};
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // Both tests are needed: "12a" parses without an error but stops early, and 3000000000 read as
    // an int is out of range.
    return error == std::errc() && end == last ? value : defaultValue;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits]
bool isDecimalNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "e5" do not.
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == s.size();
}

// "[+-]digits[.digits]" with at most 15 digits, as prices, amounts and volumes come: the digits as an
// integer and the power of ten are both exact doubles, so one division rounds exactly as from_chars
// does, at a fraction of its cost. None for any other text.
std::optional<double> plainDecimal(std::string_view s)
{
    constexpr std::size_t maximumDigits = 15;
    static constexpr auto powers = wholePowersOfTen();
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        ++i;
    }
    std::uint64_t digits = 0;
    std::size_t digitCount = 0;
    std::size_t fractionDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) {
            // Leading zeros count too. A longer text is not refused as a number, only left to the
            // general path.
            if (++digitCount > maximumDigits) {
                return std::nullopt;
            }
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            fractionDigits += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0) {
        return std::nullopt;
    }
    // "12.50" gives the digits 1250 with 2 after the point, and 1250 / 100 is 12.5.
    const double value = static_cast<double>(digits) / static_cast<double>(powers[fractionDigits]);
    return negative ? -value : value;
}

// Text that is not ASCII fails the grammar.
double readAsciiDouble(std::string_view text, double defaultValue)
{
    if (const auto plain = plainDecimal(text)) {
        return *plain;
    }
    // std::from_chars also understands "inf" and "nan", which the grammar keeps out. It refuses an
    // empty text as well, so reading the first character below is valid.
    if (!isDecimalNumber(text)) {
        return defaultValue;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') {
        ++first;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Text that fits the grammar can still exceed a double: "1e999" gives the default.
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return defaultValue;
    }
    return value;
}

// The blanks QChar::isSpace knows within Latin-1.
bool isLatin1Space(char c)
{
    // char may be signed, and then 0x85 and 0xA0 would be negative and never match.
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

} // namespace

QString formatAmount(double value)
{
    return formatDecimals(value, 2, true);
}

QString formatWhole(double value)
{
    return formatDecimals(value, 0, true);
}

QString formatQuantity(double value)
{
    return formatDecimals(value, 0, true);
}

QString formatPrice(double value)
{
    return formatDecimals(value, 2, false);
}

QString formatWarrantPrice(double value)
{
    return formatDecimals(value, 3, false);
}

QString formatFixed(double value, int decimals)
{
    return formatDecimals(value, decimals, false);
}

QString formatShortest(double value)
{
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    if (value == 0) {
        return QStringLiteral("0");
    }
    const Digits d = significantDigits(std::fabs(value));
    std::string digits = d.text();
    // The first digit is never 0, so at least one digit remains.
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    // Plain notation covers the exponents -5 to 14: 0.00001 stays as it is, while 0.000001 becomes
    // "1E-6" and 10^15 becomes "1E15".
    if (d.exponent >= kSignificant || d.exponent < -5) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += '.' + digits.substr(1);
        }
        text += 'E' + std::to_string(d.exponent);
        return QString::fromLatin1(text);
    }
    // The number of digits before the decimal point. 0.05 has point -1 and gets one zero after
    // "0."; 1200 has the digits "12" and point 4, so two zeros follow; 12.5 has point 2 and is
    // split after "12".
    const int point = d.exponent + 1;
    const auto length = static_cast<int>(digits.size());
    if (point <= 0) {
        text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= length) {
        text += digits + std::string(static_cast<std::size_t>(point - length), '0');
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point)) + '.' +
                digits.substr(static_cast<std::size_t>(point));
    }
    return QString::fromLatin1(text);
}

QString timeText_hhnns(const QTime& time)
{
    if (!time.isValid()) {
        return {};
    }
    // Seconds carry no leading zero, unlike hours and minutes: 09:05:07 gives "09057" and 09:05:17
    // gives "090517".
    return twoDigits(time.hour()) + twoDigits(time.minute()) + QString::number(time.second());
}

QString timeText_hhnn(const QTime& time)
{
    if (!time.isValid()) {
        return {};
    }
    return twoDigits(time.hour()) + twoDigits(time.minute());
}

QString timeText_colons(const QTime& time)
{
    if (!time.isValid()) {
        return {};
    }
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second());
}

QString dateTimeText(const QDateTime& when)
{
    if (!when.isValid()) {
        return {};
    }
    const QDate date = when.date();
    return QStringLiteral("%1.%2.%3 ")
               .arg(date.year(), 4, 10, QLatin1Char('0'))
               .arg(twoDigits(date.month()), twoDigits(date.day())) +
           timeText_colons(when.time());
}

double toOleDate(const QDateTime& when)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = static_cast<double>(when.time().msecsSinceStartOfDay()) / kMsPerDay;
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, counted
    // forward even before that date. 06:00 on 1899-12-29 is therefore -1.25 and not -0.75.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime fromOleDate(double oleDate)
{
    // 0100-01-01 and 9999-12-31, the range of the format's users.
    if (!std::isfinite(oleDate) || oleDate < -657434.0 || oleDate >= 2958466.0) {
        return {};
    }
    // Truncating toward zero and taking the fraction without its sign undoes toOleDate(): -1.25
    // gives day -1 and 06:00.
    const double days = std::trunc(oleDate);
    auto ms = static_cast<qint64>(std::llround(std::fabs(oleDate - days) * kMsPerDay));
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    // Rounding to milliseconds can reach a full day, which QTime cannot hold: 1.999999999999
    // rounds to 86,400,000 ms and becomes midnight of the next day.
    if (ms >= kMsPerDay) {
        date = date.addDays(1);
        ms -= kMsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

int readInt(QStringView text, int defaultValue)
{
    return readInteger<int>(text, defaultValue);
}

qint64 readInt64(QStringView text, qint64 defaultValue)
{
    return readInteger<qint64>(text, defaultValue);
}

double readDouble(QStringView text, double defaultValue)
{
    const auto ascii = asciiNumberText(text);
    return ascii ? readAsciiDouble(*ascii, defaultValue) : defaultValue;
}

// Trims and parses the text in place, without the ASCII copy that the QStringView overload makes.
double readDouble(QLatin1StringView text, double defaultValue)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && isLatin1Space(*first)) {
        ++first;
    }
    while (last > first && isLatin1Space(last[-1])) {
        --last;
    }
    return readAsciiDouble(std::string_view(first, static_cast<std::size_t>(last - first)), defaultValue);
}

} // namespace morlix
