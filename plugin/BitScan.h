// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(_MSC_VER) && ! defined(__clang__)
#include <intrin.h>
#endif

/** The index of the lowest set bit of a word, for walking bitmaps: one instruction where the
    compiler offers one (GCC and MinGW, Clang, MSVC), a table lookup elsewhere. Any thread. */
namespace BitScan
{
// De Bruijn: the lowest bit alone, times this constant, leaves a distinct pattern in the top six bits.
constexpr uint64_t deBruijn = 0x03f79d71b4cb0a89ull;
constexpr std::array<int, 64> deBruijnPositions { 0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,
                                                  62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12, 5,
                                                  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11,
                                                  46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6 };

/** Any compiler's way; `word` must not be 0. */
constexpr int lowestSetBitPortable (uint64_t word) noexcept
{
    return deBruijnPositions[(std::size_t) (((word & (0 - word)) * deBruijn) >> 58)];
}

/** `word` must not be 0. */
inline int lowestSetBit (uint64_t word) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll (word);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
    unsigned long index;
    _BitScanForward64 (&index, word);
    return (int) index;
#else
    return lowestSetBitPortable (word);
#endif
}
} // namespace BitScan
