#include "common/Formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    std::string digits;
    int exponent = 0;
};

Digits significantDigits(double positive)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, positive, std::chars_format::scientific,
                                      kSignificant - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    Digits d;
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits += text[i];
        }
    }
    const char* exponent = text.data() + e + 1;
    if (*exponent == '+') {
        ++exponent;
    }
    std::from_chars(exponent, result.ptr, d.exponent);
    return d;
}

void incrementDecimal(std::string& number)
{
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    number.insert(number.begin(), '1');
}

void appendGroupedThousands(std::string& text, const std::string& integerPart)
{
    const std::size_t length = integerPart.size();
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) {
            text += ',';
        }
        text += integerPart[i];
    }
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
    // The shown number as an integer count of 10^-decimals.
    std::string units;
    if (value != 0) {
        const Digits d = significantDigits(std::fabs(value));
        const int keep = d.exponent + 1 + decimals;
        if (keep >= kSignificant) {
            units = d.digits + std::string(static_cast<std::size_t>(keep - kSignificant), '0');
        } else if (keep >= 0) {
            units = d.digits.substr(0, static_cast<std::size_t>(keep));
            if (d.digits[static_cast<std::size_t>(keep)] >= '5') {
                incrementDecimal(units);
            }
        }
    }
    if (units.size() < static_cast<std::size_t>(decimals) + 1) {
        units.insert(0, static_cast<std::size_t>(decimals) + 1 - units.size(), '0');
    }
    const std::size_t integerLength = units.size() - static_cast<std::size_t>(decimals);
    std::string integerPart = units.substr(0, integerLength);
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

    // Built as bytes and converted once: formatting runs for every figure of every quote row.
    std::string text;
    text.reserve(integerPart.size() + integerPart.size() / 3 + static_cast<std::size_t>(decimals) + 2);
    if (value < 0 && units.find_first_not_of('0') != std::string::npos) {
        text += '-';
    }
    if (separators) {
        appendGroupedThousands(text, integerPart);
    } else {
        text += integerPart;
    }
    if (decimals > 0) {
        text += '.';
        text.append(units, integerLength);
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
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
bool isDecimalNumber(const std::string& s)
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
    Digits d = significantDigits(std::fabs(value));
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    if (d.exponent >= kSignificant || d.exponent < -5) {
        text += d.digits.substr(0, 1);
        if (d.digits.size() > 1) {
            text += '.' + d.digits.substr(1);
        }
        text += 'E' + std::to_string(d.exponent);
        return QString::fromLatin1(text);
    }
    const int point = d.exponent + 1;
    const auto length = static_cast<int>(d.digits.size());
    if (point <= 0) {
        text += "0." + std::string(static_cast<std::size_t>(-point), '0') + d.digits;
    } else if (point >= length) {
        text += d.digits + std::string(static_cast<std::size_t>(point - length), '0');
    } else {
        text += d.digits.substr(0, static_cast<std::size_t>(point)) + '.' +
                d.digits.substr(static_cast<std::size_t>(point));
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
    if (!ascii || !isDecimalNumber(*ascii)) {
        return defaultValue;
    }
    const char* first = ascii->data();
    const char* last = first + ascii->size();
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

} // namespace morlix
