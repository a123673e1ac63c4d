#pragma once

#include <QtGlobal>

namespace morlix::server {

// Spreads the bits of a key over the whole word (the finaliser of MurmurHash3): figures the market
// derives from a key, such as a book level's volume or a day of made-up history, come out the same
// in every process and after a restart, yet look random.
constexpr quint64 mixBits(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb3fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

} // namespace morlix::server
