#pragma once

#include <QByteArrayView>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace morlix {

namespace commafields {

// Records are scanned eight bytes at a time: a branch per byte costs more than the fields' work.
using Word = std::uint64_t;
inline constexpr qsizetype wordSize = sizeof(Word);
inline constexpr Word topBits = 0x8080808080808080;

inline Word wordAt(const char* bytes)
{
    Word word;
    std::memcpy(&word, bytes, wordSize);
    return word;
}

// The top bit of each byte of `word` that equals `c`, and no other bit.
constexpr Word bytesEqual(Word word, char c)
{
    constexpr Word lowBits = ~topBits;
    const Word x = word ^ (0x0101010101010101 * static_cast<unsigned char>(c));
    // A byte of x gets its top bit here when any of its bits is set.
    return ~(((x & lowBits) + lowBits) | x | lowBits);
}

} // namespace commafields

// Splits `text` at commas into `fields`; fields beyond the array are counted only. Returns the
// number of fields (one more than the number of commas).
template <std::size_t N> qsizetype splitAtCommas(QByteArrayView text, std::array<QByteArrayView, N>& fields)
{
    using namespace commafields;
    const char* const bytes = text.data();
    const qsizetype size = text.size();
    constexpr auto capacity = static_cast<qsizetype>(N);
    QByteArrayView* field = fields.data();
    qsizetype count = 0;
    const char* start = bytes;
    const auto fieldEndsAt = [&](const char* comma) {
        if (count++ < capacity)
            *field++ = QByteArrayView(start, comma - start);
        start = comma + 1;
    };
    qsizetype at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + wordSize <= size; at += wordSize) {
            for (Word commas = bytesEqual(wordAt(bytes + at), ','); commas != 0; commas &= commas - 1)
                fieldEndsAt(bytes + at + std::countr_zero(commas) / 8);
        }
    }
    for (; at < size; ++at) {
        if (bytes[at] == ',')
            fieldEndsAt(bytes + at);
    }
    if (count < capacity)
        *field = QByteArrayView(start, bytes + size - start);
    return count + 1;
}

// True when no byte of `bytes` has its top bit set.
inline bool isAscii(QByteArrayView bytes)
{
    using namespace commafields;
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    Word seen = 0;
    qsizetype at = 0;
    for (; at + wordSize <= size; at += wordSize)
        seen |= wordAt(data + at);
    for (; at < size; ++at)
        seen |= static_cast<unsigned char>(data[at]);
    return (seen & topBits) == 0;
}

} // namespace morlix
