// Little-endian word loads at any address, shared by the MurmurHash sources.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t MurmurLoad32(const unsigned char* data)
{
    uint32_t value;
    memcpy(&value, data, sizeof(value));
    return value;
}

inline uint64_t MurmurLoad64(const unsigned char* data)
{
    uint64_t value;
    memcpy(&value, data, sizeof(value));
    return value;
}

// Calls mix(word) for each whole little-endian 4-byte word of the data, in order, reading the
// memory only as aligned words (and single bytes at the two ends), never past the data.
template<typename Mix>
inline void MurmurForEachWordAligned(const unsigned char* data, int len, Mix mix)
{
    const int words = len / 4;
    const int offset = static_cast<int>(reinterpret_cast<uintptr_t>(data) & 3);
    if (offset == 0)
    {
        for (int i = 0; i < words; ++i)
            mix(MurmurLoad32(data + i * 4));
        return;
    }
    if (words == 0)
        return;

    const int lead = 4 - offset;
    uint32_t carry = 0;
    for (int i = 0; i < lead; ++i)
        carry |= static_cast<uint32_t>(data[i]) << (8 * i);
    const unsigned char* aligned = data + lead;
    const unsigned char* end = data + len;
    for (int i = 0; i < words; ++i, aligned += 4)
    {
        uint32_t next;
        if (aligned + 4 <= end)
        {
            next = MurmurLoad32(aligned);
        }
        else
        {
            next = 0;
            for (int j = 0; j < offset; ++j)
                next |= static_cast<uint32_t>(aligned[j]) << (8 * j);
        }
        mix(carry | (next << (lead * 8)));
        carry = next >> (offset * 8);
    }
}
