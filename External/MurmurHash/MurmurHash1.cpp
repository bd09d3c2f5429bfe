// MurmurHash1 and its aligned-read form.
#include "External/MurmurHash/MurmurHash1.h"

#include "External/MurmurHash/MurmurLoad.h"

namespace
{
const uint32_t m = 0xc6a4a793;
const int r = 16;

uint32_t MurmurHash1Tail(uint32_t h, const unsigned char* data, int len)
{
    switch (len)
    {
    case 3: h += static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h += static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h += data[0];
        h *= m;
        h ^= h >> r;
    }
    h *= m;
    h ^= h >> 10;
    h *= m;
    h ^= h >> 17;
    return h;
}
}

uint32_t MurmurHash1(const void* key, int len, uint32_t seed)
{
    uint32_t h = seed ^ (static_cast<uint32_t>(len) * m);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (len >= 4)
    {
        h += MurmurLoad32(data);
        h *= m;
        h ^= h >> r;
        data += 4;
        len -= 4;
    }
    return MurmurHash1Tail(h, data, len);
}

uint32_t MurmurHash1Aligned(const void* key, int len, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint32_t h = seed ^ (static_cast<uint32_t>(len) * m);
    MurmurForEachWordAligned(data, len, [&h](uint32_t k) {
        h += k;
        h *= m;
        h ^= h >> r;
    });
    const int whole = len & ~3;
    return MurmurHash1Tail(h, data + whole, len - whole);
}
