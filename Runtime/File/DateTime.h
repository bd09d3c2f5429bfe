// DateTime: a stored 64-bit timestamp in three fields, kept in their stored order. The engine
// compares and byte-swaps them and reads nothing else into them.
#pragma once

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t fraction = 0;
    uint32_t lowSeconds = 0;

    bool operator<(const DateTime& other) const
    {
        if (highSeconds != other.highSeconds)
            return highSeconds < other.highSeconds;
        if (lowSeconds != other.lowSeconds)
            return lowSeconds < other.lowSeconds;
        return fraction < other.fraction;
    }
    bool operator==(const DateTime& other) const
    {
        return highSeconds == other.highSeconds && fraction == other.fraction && lowSeconds == other.lowSeconds;
    }
    bool operator!=(const DateTime& other) const { return !(*this == other); }
};

inline void ByteSwapDateTime(DateTime& time)
{
    time.highSeconds = __builtin_bswap16(time.highSeconds);
    time.fraction = __builtin_bswap16(time.fraction);
    time.lowSeconds = __builtin_bswap32(time.lowSeconds);
}
