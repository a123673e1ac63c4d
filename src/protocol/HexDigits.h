#pragma once

#include <optional>

namespace morlix {

// The value of one hexadecimal digit in either case, as form escapes and token texts write them.
constexpr std::optional<int> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

} // namespace morlix
