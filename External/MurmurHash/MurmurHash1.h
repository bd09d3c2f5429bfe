// MurmurHash1: the first published MurmurHash, 32-bit, multiplier 0xc6a4a793.
#pragma once

#include <cstdint>

uint32_t MurmurHash1(const void* key, int len, uint32_t seed);
// The same result; reads only aligned words, merging them when the data is not aligned.
uint32_t MurmurHash1Aligned(const void* key, int len, uint32_t seed);
