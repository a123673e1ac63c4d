#pragma once

#include <climits>

namespace morlix {

class IniFile;

// A number read from config.ini: where it is, what is accepted and what stands in for a value
// outside that.
struct ConfigRange
{
    const char* section;
    const char* key;
    int minimum;
    int maximum;
    int fallback;
};

// Every number the client takes from config.ini, with its accepted range, in one place.
namespace ConfigRanges {
// Seconds between two quote polls of one list.
inline constexpr ConfigRange QuoteIntervalSeconds{"HQ", "interval", 1, 3600, 6};
// The news pop-up's size in pixels; also bounded by the screen when it is read.
inline constexpr ConfigRange NewsWidth{"news", "Width", 1, INT_MAX, 420};
inline constexpr ConfigRange NewsHeight{"news", "Height", 1, INT_MAX, 300};
// Entries of a server list; a larger count reads this many, as a damaged file must not exhaust memory.
inline constexpr ConfigRange ServerCount{"", "count", 0, 1000, 0};
} // namespace ConfigRanges

// The value of the range's key. A value that is not a whole number, or lies outside the range (and
// above `maximum` when that is lower), gives the range's fallback and one log line naming the key
// and the range; an absent key gives the fallback silently.
[[nodiscard]] int readCheckedInteger(const IniFile& file, const ConfigRange& range, int maximum = INT_MAX);

// [HQ] interval in milliseconds.
[[nodiscard]] int quoteIntervalMs(const IniFile& config);

} // namespace morlix
