// The MurmurHash2 family.
#include "External/MurmurHash/MurmurHash2.h"

#include "External/MurmurHash/MurmurLoad.h"

namespace
{
const uint32_t kMultiplier2 = 0x5bd1e995;
const int kShift2 = 24;

// Scrambles the word by itself before it meets the hash. The hash is multiplied before the XOR, so
// the same words in another order give another result.
inline void Mix(uint32_t& h, uint32_t k)
{
    k *= kMultiplier2;
    k ^= k >> kShift2;
    k *= kMultiplier2;
    h *= kMultiplier2;
    h ^= k;
}

// Expects the 0 to 3 bytes left after the whole words. Cases fall through so that the bytes land
// at their little-endian positions, and the multiply runs only when there was at least one byte.
uint32_t MurmurHash2Tail(uint32_t h, const unsigned char* data, int len)
{
    switch (len)
    {
    case 3: h ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= kMultiplier2;
    }
    h ^= h >> 13;
    h *= kMultiplier2;
    h ^= h >> 15;
    return h;
}
}

uint32_t MurmurHash2(const void* key, int len, uint32_t seed)
{
    uint32_t h = seed ^ static_cast<uint32_t>(len);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (len >= 4)
    {
        Mix(h, MurmurLoad32(data));
        data += 4;
        len -= 4;
    }
    return MurmurHash2Tail(h, data, len);
}

// Unlike MurmurHash2, the seed starts the hash alone and the length goes in at the end as a word
// of its own, so the word loop does not depend on the total length.
uint32_t MurmurHash2A(const void* key, int len, uint32_t seed)
{
    // Kept apart because the loop reduces len to the tail size.
    const uint32_t length = static_cast<uint32_t>(len);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint32_t h = seed;
    while (len >= 4)
    {
        Mix(h, MurmurLoad32(data));
        data += 4;
        len -= 4;
    }
    uint32_t t = 0;
    switch (len)
    {
    case 3: t ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: t ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1: t ^= data[0];
    }
    // The tail word is mixed even when it is zero because no bytes were left. Skipping it then
    // would change the result for each length that is a multiple of 4.
    Mix(h, t);
    Mix(h, length);
    h ^= h >> 13;
    h *= kMultiplier2;
    h ^= h >> 15;
    return h;
}

uint32_t MurmurHashNeutral2(const void* key, int len, uint32_t seed)
{
    uint32_t h = seed ^ static_cast<uint32_t>(len);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (len >= 4)
    {
        // Building the word by shifts makes the result independent of the host's byte order: bytes
        // 01 02 03 04 give 0x04030201 everywhere.
        const uint32_t k = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        Mix(h, k);
        data += 4;
        len -= 4;
    }
    return MurmurHash2Tail(h, data, len);
}

uint32_t MurmurHashAligned2(const void* key, int len, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint32_t h = seed ^ static_cast<uint32_t>(len);
    MurmurForEachWordAligned(data, len, [&h](uint32_t k) { Mix(h, k); });
    // The callback has consumed only whole words, so the tail starts at the length rounded down to
    // a multiple of 4.
    const int whole = len & ~3;
    return MurmurHash2Tail(h, data + whole, len - whole);
}

uint64_t MurmurHash64A(const void* key, int len, uint64_t seed)
{
    const uint64_t m64 = 0xc6a4a7935bd1e995ULL;
    const int r64 = 47;
    uint64_t h = seed ^ (static_cast<uint64_t>(len) * m64);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // End of the whole 8-byte blocks: a length of 19 gives 16 and leaves 3 bytes for the switch.
    const unsigned char* end = data + (len / 8) * 8;
    while (data != end)
    {
        uint64_t k = MurmurLoad64(data);
        data += 8;
        k *= m64;
        k ^= k >> r64;
        k *= m64;
        h ^= k;
        h *= m64;
    }
    // Here len still holds the full length, so its low three bits give the number of bytes left,
    // and data already points at the first of them.
    switch (len & 7)
    {
    case 7: h ^= static_cast<uint64_t>(data[6]) << 48; [[fallthrough]];
    case 6: h ^= static_cast<uint64_t>(data[5]) << 40; [[fallthrough]];
    case 5: h ^= static_cast<uint64_t>(data[4]) << 32; [[fallthrough]];
    case 4: h ^= static_cast<uint64_t>(data[3]) << 24; [[fallthrough]];
    case 3: h ^= static_cast<uint64_t>(data[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint64_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h ^= static_cast<uint64_t>(data[0]);
        h *= m64;
    }
    h ^= h >> r64;
    h *= m64;
    h ^= h >> r64;
    return h;
}

// Gets 64 bits out of 32-bit arithmetic by running two hashes side by side on alternate words. The
// seed's low half and the length start h1, its high half starts h2.
uint64_t MurmurHash64B(const void* key, int len, uint64_t seed)
{
    uint32_t h1 = static_cast<uint32_t>(seed) ^ static_cast<uint32_t>(len);
    uint32_t h2 = static_cast<uint32_t>(seed >> 32);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (len >= 8)
    {
        Mix(h1, MurmurLoad32(data));
        Mix(h2, MurmurLoad32(data + 4));
        data += 8;
        len -= 8;
    }
    // Up to 7 bytes remain. A whole word goes to h1 and the last bytes to h2: a length of 15 is 8
    // in the loop, 4 here and 3 in the switch.
    if (len >= 4)
    {
        Mix(h1, MurmurLoad32(data));
        data += 4;
        len -= 4;
    }
    switch (len)
    {
    case 3: h2 ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h2 ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h2 ^= data[0];
        h2 *= kMultiplier2;
    }
    // Each half is stirred into the other in turn. The order matters, since every step reads the
    // value the step before it has just changed.
    h1 ^= h2 >> 18;
    h1 *= kMultiplier2;
    h2 ^= h1 >> 22;
    h2 *= kMultiplier2;
    h1 ^= h2 >> 17;
    h1 *= kMultiplier2;
    h2 ^= h1 >> 19;
    h2 *= kMultiplier2;
    return (static_cast<uint64_t>(h1) << 32) | h2;
}
