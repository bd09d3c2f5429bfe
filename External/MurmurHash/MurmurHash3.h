// MurmurHash3: the 32-bit x86 form and the two 128-bit forms (four 32-bit lanes, two 64-bit
// lanes). Results are written to `out` (4 or 16 bytes).
#pragma once

#include <cstdint>

// The final avalanche of the 64-bit form: every input bit reaches every output bit. Also a
// cheap hash of one 64-bit word.
inline uint64_t MurmurHash3_FinalMix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

void MurmurHash3_x86_32(const void* key, int len, uint32_t seed, void* out);
void MurmurHash3_x86_128(const void* key, int len, uint32_t seed, void* out);
void MurmurHash3_x64_128(const void* key, int len, uint32_t seed, void* out);
