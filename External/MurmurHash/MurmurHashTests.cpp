// Tests of the MurmurHash variants: the published verification values and the aligned-read forms.
#include "External/MurmurHash/MurmurHash1.h"
#include "External/MurmurHash/MurmurHash2.h"
#include "External/MurmurHash/MurmurHash3.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
typedef std::function<void(const void* key, int len, uint32_t seed, void* out)> HashFunction;

// The published verification procedure: hash keys {0}, {0,1}, ... {0..254} with seed 256 - n,
// hash the concatenated results with seed 0 and read the first four bytes little-endian.
uint32_t VerificationValue(const HashFunction& hash, int hashBytes)
{
    // The key grows by one byte per round, and each round hashes only the bytes before the new
    // one. Round 0 therefore hashes an empty key and round 255 hashes bytes 0 to 254.
    unsigned char key[256];
    std::vector<unsigned char> hashes(static_cast<size_t>(hashBytes) * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        // Results lie side by side, hashBytes apart, and the closing hash reads them as one key.
        // With 4-byte hashes that key is 1024 bytes long.
        hash(key, i, static_cast<uint32_t>(256 - i), &hashes[static_cast<size_t>(i) * hashBytes]);
    }
    std::vector<unsigned char> final(static_cast<size_t>(hashBytes));
    hash(hashes.data(), hashBytes * 256, 0, final.data());
    // Assembled by shifts so the value does not depend on the host's byte order. Of an 8 or 16
    // byte result the rest is not looked at.
    return static_cast<uint32_t>(final[0]) | static_cast<uint32_t>(final[1]) << 8 | static_cast<uint32_t>(final[2]) << 16 | static_cast<uint32_t>(final[3]) << 24;
}

// Adapts a hash that returns its value to the form that writes through a pointer. The copy goes
// through memcpy because out points into a byte array.
HashFunction From32(uint32_t (*hash)(const void*, int, uint32_t))
{
    return [hash](const void* key, int len, uint32_t seed, void* out) {
        const uint32_t value = hash(key, len, seed);
        memcpy(out, &value, sizeof(value));
    };
}

HashFunction From64(uint64_t (*hash)(const void*, int, uint64_t))
{
    return [hash](const void* key, int len, uint32_t seed, void* out) {
        const uint64_t value = hash(key, len, seed);
        memcpy(out, &value, sizeof(value));
    };
}
}

TEST(MurmurHash, EveryVariantGivesThePublishedVerificationValue)
{
    // The bytes column must equal what the hash writes, as it sizes the buffers in
    // VerificationValue. The aligned and neutral forms share the expected value of their plain
    // form, because they must give identical results.
    struct Case { const char* name; HashFunction hash; int bytes; uint32_t expected; } cases[] = {
        { "MurmurHash1", From32(MurmurHash1), 4, 0x9EA7D056 },
        { "MurmurHash1Aligned", From32(MurmurHash1Aligned), 4, 0x9EA7D056 },
        { "MurmurHash2", From32(MurmurHash2), 4, 0x27864C1E },
        { "MurmurHash2A", From32(MurmurHash2A), 4, 0x7FBD4396 },
        { "MurmurHashNeutral2", From32(MurmurHashNeutral2), 4, 0x27864C1E },
        { "MurmurHashAligned2", From32(MurmurHashAligned2), 4, 0x27864C1E },
        { "MurmurHash64A", From64(MurmurHash64A), 8, 0x1F0D3804 },
        { "MurmurHash64B", From64(MurmurHash64B), 8, 0xDD537C05 },
        { "MurmurHash3_x86_32", MurmurHash3_x86_32, 4, 0xB0F57EE3 },
        { "MurmurHash3_x86_128", MurmurHash3_x86_128, 16, 0xB3ECE62A },
        { "MurmurHash3_x64_128", MurmurHash3_x64_128, 16, 0x6384BA69 },
    };
    // The second computation belongs to the failure message, so it runs only when the comparison
    // fails.
    for (const Case& c : cases)
        EXPECT_EQ(VerificationValue(c.hash, c.bytes), c.expected) << c.name << std::hex << " got 0x" << VerificationValue(c.hash, c.bytes);
}

TEST(MurmurHash, AlignedFormsMatchAtEveryOffset)
{
    // The alignment makes the offset below equal to the address modulo 4, so all four alignments
    // are really exercised. The furthest read ends at 3 + 64 = 67 bytes, within the 80.
    alignas(16) unsigned char buffer[80];
    // The factor is odd, so all 80 bytes differ modulo 256 and a misplaced byte changes the input
    // seen by the hash.
    for (int i = 0; i < 80; ++i)
        buffer[i] = static_cast<unsigned char>(i * 37 + 11);
    for (int offset = 0; offset < 4; ++offset)
    {
        // Covers every tail size, and lengths under 4 where there is no whole word to merge.
        for (int len = 0; len <= 64; ++len)
        {
            const unsigned char* data = buffer + offset;
            EXPECT_EQ(MurmurHash1Aligned(data, len, 7), MurmurHash1(data, len, 7)) << offset << "/" << len;
            EXPECT_EQ(MurmurHashAligned2(data, len, 7), MurmurHash2(data, len, 7)) << offset << "/" << len;
            EXPECT_EQ(MurmurHashNeutral2(data, len, 7), MurmurHash2(data, len, 7)) << offset << "/" << len;
        }
    }
}

TEST(MurmurHash, EmptyInputs)
{
    // With a zero seed and no data, each multiply, shift and XOR works on zero, so the result
    // stays zero.
    EXPECT_EQ(MurmurHash2A("", 0, 0), 0u);
    EXPECT_EQ(MurmurHash64A("", 0, 0), 0u);
    // Starts non-zero so that a hash that writes nothing fails the check.
    uint32_t out = 1;
    MurmurHash3_x86_32("", 0, 0, &out);
    EXPECT_EQ(out, 0u);
    EXPECT_NE(MurmurHash2A("", 0, 1), MurmurHash2A("", 0, 0));
}
