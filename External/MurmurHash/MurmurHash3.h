// MurmurHash3: the 32-bit x86 form and the two 128-bit forms (four 32-bit lanes, two 64-bit
// lanes). Results are written to `out` (4 or 16 bytes).
#pragma once

#include <cstdint>

void MurmurHash3_x86_32(const void* key, int len, uint32_t seed, void* out);
void MurmurHash3_x86_128(const void* key, int len, uint32_t seed, void* out);
void MurmurHash3_x64_128(const void* key, int len, uint32_t seed, void* out);
