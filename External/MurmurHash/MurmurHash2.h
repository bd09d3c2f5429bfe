// The MurmurHash2 family: 32-bit MurmurHash2, its incremental form 2A, the byte-order neutral
// and aligned-read forms, and the 64-bit forms 64A and 64B.
#pragma once

#include <cstdint>

uint32_t MurmurHash2(const void* key, int len, uint32_t seed);
uint32_t MurmurHash2A(const void* key, int len, uint32_t seed);
uint32_t MurmurHashNeutral2(const void* key, int len, uint32_t seed);
uint32_t MurmurHashAligned2(const void* key, int len, uint32_t seed);
uint64_t MurmurHash64A(const void* key, int len, uint64_t seed);
uint64_t MurmurHash64B(const void* key, int len, uint64_t seed);
