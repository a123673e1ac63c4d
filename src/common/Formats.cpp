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

constexpr int kSignificant = 15;
constexpr qint64 kMsPerDay = 86'400'000;

// The 15 significant digits of a positive finite value and the power of ten of the first digit.
struct Digits
{
    std::array<char, kSignificant> digits;
    int exponent = 0;

    std::string_view text() const { return {digits.data(), digits.size()}; }
};

#ifdef __SIZEOF_INT128__
__extension__ using Wide = unsigned __int128;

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
    constexpr std::uint64_t lowest = 100'000'000'000'000;    // 10^14
    constexpr std::uint64_t highest = 1'000'000'000'000'000; // 10^15
    // A normal double: 52 stored bits of significand below an 11-bit exponent biased by 1023.
    const auto bits = std::bit_cast<std::uint64_t>(positive);
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int biasedExponent = static_cast<int>(bits >> 52);
    // positive == significand / 2^shift, with shift from 3 to 80 in this range.
    const int shift = 1075 - biasedExponent;
    // positive lies in [2^power, 2^(power + 1)), so floor(power * log10(2)) is its decimal exponent
    // or one less; 78913 / 2^18 is log10(2) closely enough for these powers.
    const int power = biasedExponent - 1023;
    int exponent = (power * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = kSignificant - 1 - exponent;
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
        if (whole == highest) {
            whole = lowest;
            ++exponent;
        }
        Digits d;
        auto value = static_cast<std::uint64_t>(whole);
        for (auto digit = d.digits.rbegin(); digit != d.digits.rend(); ++digit) {
            *digit = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        d.exponent = exponent;
        return d;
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
    d.digits[0] = buffer[0];
    std::copy(buffer + 2, buffer + 1 + kSignificant, d.digits.begin() + 1);
    const char* at = buffer + 2 + kSignificant;
    const bool negative = *at == '-';
    int exponent = 0;
    for (++at; at != result.ptr; ++at) {
        exponent = exponent * 10 + (*at - '0');
    }
    d.exponent = negative ? -exponent : exponent;
    return d;
}

// Adds one unit in the last place of a decimal digit string that has room for a carry before it;
// returns the new first digit (one before `first` when the carry ran out of digits).
char* incrementDecimal(char* first, char* last)
{
    for (char* at = last; at != first;) {
        --at;
        if (*at != '9') {
            ++*at;
            return first;
        }
        *at = '0';
    }
    *--first = '1';
    return first;
}

QString nonFinite(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString formatDecimals(double value, int decimals, bool separators)
{
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    decimals = std::max(decimals, 0);
    Digits d{};
    if (value != 0) {
        d = significantDigits(std::fabs(value));
    }
    // The shown number as an integer count of 10^-decimals, digits only. Figures are formatted for
    // every cell of every quote row, so the common sizes stay on the stack.
    const int keep = value != 0 ? d.exponent + 1 + decimals : -1;
    const std::size_t unitsLength = static_cast<std::size_t>(std::max(keep, decimals + 1)) + 1;
    QVarLengthArray<char, 64> unitsBuffer(static_cast<qsizetype>(unitsLength));
    char* const bufferStart = unitsBuffer.data();
    char* const bufferEnd = bufferStart + unitsLength;
    // One spare place in front for a carry.
    char* units = bufferStart + 1;
    char* unitsEnd = units;
    if (keep >= kSignificant) {
        unitsEnd = std::copy(d.digits.begin(), d.digits.end(), units);
        unitsEnd = std::fill_n(unitsEnd, keep - kSignificant, '0');
    } else if (keep >= 0) {
        unitsEnd = std::copy_n(d.digits.begin(), keep, units);
        if (d.digits[static_cast<std::size_t>(keep)] >= '5') {
            units = incrementDecimal(units, unitsEnd);
        }
    }
    const bool isZero = std::all_of(units, unitsEnd, [](char c) { return c == '0'; });
    const qsizetype minimum = decimals + 1;
    if (unitsEnd - units < minimum) {
        // Zeros in front up to "0.00..": the spare room at the end of the buffer is enough.
        const qsizetype missing = minimum - (unitsEnd - units);
        char* const shifted = bufferEnd - minimum;
        std::copy_backward(units, unitsEnd, bufferEnd);
        std::fill_n(shifted, missing, '0');
        units = shifted;
        unitsEnd = bufferEnd;
    }
    char* integerEnd = unitsEnd - decimals;
    char* integerStart = units;
    while (integerStart + 1 < integerEnd && *integerStart == '0') {
        ++integerStart;
    }
    const qsizetype integerLength = integerEnd - integerStart;

    QVarLengthArray<char, 64> text;
    text.reserve(integerLength + integerLength / 3 + decimals + 2);
    if (value < 0 && !isZero) {
        text.append('-');
    }
    for (qsizetype i = 0; i < integerLength; ++i) {
        if (separators && i > 0 && (integerLength - i) % 3 == 0) {
            text.append(',');
        }
        text.append(integerStart[i]);
    }
    if (decimals > 0) {
        text.append('.');
        text.append(integerEnd, decimals);
    }
    return QString::fromLatin1(text.constData(), text.size());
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
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') {
            return defaultValue;
        }
    }
    Integer value{};
    const auto [end, error] = std::from_chars(first, last, value, 10);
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

// Text that is not ASCII fails the grammar.
double readAsciiDouble(std::string_view text, double defaultValue)
{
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
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return defaultValue;
    }
    return value;
}

// The blanks QChar::isSpace knows within Latin-1.
bool isLatin1Space(char c)
{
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
    std::string digits(d.text());
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    if (d.exponent >= kSignificant || d.exponent < -5) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += '.' + digits.substr(1);
        }
        text += 'E' + std::to_string(d.exponent);
        return QString::fromLatin1(text);
    }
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
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime fromOleDate(double oleDate)
{
    // 0100-01-01 and 9999-12-31, the range of the format's users.
    if (!std::isfinite(oleDate) || oleDate < -657434.0 || oleDate >= 2958466.0) {
        return {};
    }
    const double days = std::trunc(oleDate);
    auto ms = static_cast<qint64>(std::llround(std::fabs(oleDate - days) * kMsPerDay));
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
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
