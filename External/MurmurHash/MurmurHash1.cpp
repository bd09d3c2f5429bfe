// MurmurHash1 and its aligned-read form.
#include "External/MurmurHash/MurmurHash1.h"

#include "External/MurmurHash/MurmurLoad.h"

namespace
{
// The multiplier and this shift serve both the word loops and the tail, so changing either changes
// the result of both hashes.
const uint32_t kMultiplier1 = 0xc6a4a793;
const int kShift1 = 16;

// Takes the 0 to 3 bytes left after the whole words. The cases fall through to build a
// little-endian value: bytes 0x11, 0x22 add 0x2200 and then 0x11. With no bytes left only the
// closing steps run.
uint32_t MurmurHash1Tail(uint32_t h, const unsigned char* data, int len)
{
    switch (len)
    {
    case 3: h += static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h += static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h += data[0];
        h *= kMultiplier1;
        h ^= h >> kShift1;
    }
    h *= kMultiplier1;
    h ^= h >> 10;
    h *= kMultiplier1;
    h ^= h >> 17;
    return h;
}
}

uint32_t MurmurHash1(const void* key, int len, uint32_t seed)
{
    // The length is folded in here because the loop below counts len down.
    uint32_t h = seed ^ (static_cast<uint32_t>(len) * kMultiplier1);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (len >= 4)
    {
        h += MurmurLoad32(data);
        h *= kMultiplier1;
        h ^= h >> kShift1;
        data += 4;
        len -= 4;
    }
    return MurmurHash1Tail(h, data, len);
}

uint32_t MurmurHash1Aligned(const void* key, int len, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint32_t h = seed ^ (static_cast<uint32_t>(len) * kMultiplier1);
    MurmurForEachWordAligned(data, len, [&h](uint32_t k) {
        h += k;
        h *= kMultiplier1;
        h ^= h >> kShift1;
    });
    // Rounds down to whole words: 11 gives 8, leaving 3 tail bytes.
    const int whole = len & ~3;
    return MurmurHash1Tail(h, data + whole, len - whole);
}
