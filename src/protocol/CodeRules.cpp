/*
 * Derives a security's kind, market and quote code from the leading digits of its code. The byte
 * forms hold the rules; the text forms, apart from QuoteCode, turn their argument into bytes with
 * codeBytes and call them. Kind comes from the prefix table, market from the first two digits
 * alone, so a change to one leaves the other as it was.
 */
#include "protocol/CodeRules.h"

#include <array>

namespace morlix {

namespace {

struct Prefix
{
    // One to four digits. No lead begins another now; a longer one such as "688" would have to
    // stand before "6" to be reached.
    QByteArrayView lead;
    int kind;
};

// Tested in this order; the first match decides.
constexpr std::array<Prefix, 12> prefixes = {{
    {"6", StockKind::AShare},
    {"9", StockKind::BShare},
    {"00", StockKind::AShare},
    {"20", StockKind::BShare},
    {"03", StockKind::Warrant},
    {"39", StockKind::Index},
    {"18", StockKind::ClosedEndFund},
    {"300", StockKind::GrowthBoard},
    {"580", StockKind::Warrant},
    {"500", StockKind::ClosedEndFund},
    {"510", StockKind::ExchangeTradedFund},
    {"1599", StockKind::ExchangeTradedFund},
}};

constexpr qsizetype codeLength = 6;

// The letter of each kind number; kind 9 has none.
constexpr std::array<char, 10> kindLetters = {'A', 'B', 'Z', 'I', 'F', 'E', 'T', 'N', 'C', 0};

// Codes are digits; any other character cannot match a rule, so it may become any non-digit byte.
QByteArray codeBytes(QStringView code)
{
    // The empty result fails the length tests of ClassifyCode and isShanghaiCode, so a text of
    // another length ends up unclassified and not Shanghai.
    return code.size() == codeLength ? code.toLatin1() : QByteArray();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int ClassifyCode(QByteArrayView code)
{
    if (code.size() != codeLength)
        return StockKind::Unclassified;
    // "159901" passes "18" by and matches "1599", kind 5; "150001" matches nothing and falls
    // through to 9.
    for (const Prefix& prefix : prefixes) {
        if (code.startsWith(prefix.lead))
            return prefix.kind;
    }
    return StockKind::Unclassified;
}

int ClassifyCode(QStringView code)
{
    return ClassifyCode(codeBytes(code));
}

char kindLetterOf(int kind)
{
    return kind >= 0 && kind < static_cast<int>(kindLetters.size()) ? kindLetters.at(kind) : 0;
}

int kindOfLetter(char letter)
{
    // 'T' and 'N' give 6 and 7, numbers that no entry of the prefix table yields.
    for (int kind = 0; letter != 0 && kind < static_cast<int>(kindLetters.size()); ++kind) {
        if (kindLetters.at(kind) == letter)
            return kind;
    }
    return StockKind::Unclassified;
}

QByteArray StockKindLetter(QByteArrayView code)
{
    const char letter = kindLetterOf(ClassifyCode(code));
    return letter ? QByteArray(1, letter) : QByteArray();
}

QByteArray StockKindLetter(QStringView code)
{
    return StockKindLetter(codeBytes(code));
}

bool isShanghaiCode(QByteArrayView code)
{
    if (code.size() != codeLength || !isDigit(code[0]) || !isDigit(code[1]))
        return false;
    // "600000" reads as 60, Shanghai; "399001" reads as 39, not Shanghai.
    return (code[0] - '0') * 10 + (code[1] - '0') >= 40;
}

bool isShanghaiCode(QStringView code)
{
    return isShanghaiCode(codeBytes(code));
}

QByteArray MarketOfCode(QByteArrayView code)
{
    return isShanghaiCode(code) ? QByteArrayLiteral("SH") : QByteArrayLiteral("SZ");
}

QByteArray MarketOfCode(QStringView code)
{
    return MarketOfCode(codeBytes(code));
}

QByteArray QuoteCode(QByteArrayView code)
{
    QByteArray result;
    result.reserve(code.size() + 1);
    result.append(isShanghaiCode(code) ? '1' : '0');
    result.append(code);
    return result;
}

QByteArray QuoteCode(QStringView code)
{
    // Converted directly, since codeBytes would drop a code of another length: "12345" gives
    // "012345", as in the byte form.
    QByteArray result(1, isShanghaiCode(code) ? '1' : '0');
    result.append(code.toLatin1());
    return result;
}

} // namespace morlix
