// Byte-order reversal of the 2-, 4- and 8-byte values that the swapping transfer functions and
// the type-tree reader convert; single bytes are left alone.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t SwapEndianBytes16(uint16_t value) { return __builtin_bswap16(value); }
inline uint32_t SwapEndianBytes32(uint32_t value) { return __builtin_bswap32(value); }
inline uint64_t SwapEndianBytes64(uint64_t value) { return __builtin_bswap64(value); }

template<typename T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "only basic values are swapped");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        memcpy(&bits, &value, 2);
        bits = SwapEndianBytes16(bits);
        memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        bits = SwapEndianBytes32(bits);
        memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        bits = SwapEndianBytes64(bits);
        memcpy(&value, &bits, 8);
    }
}
