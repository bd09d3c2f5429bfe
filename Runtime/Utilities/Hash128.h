// Hash128: a 128-bit hash value with a 32-digit lower-case hexadecimal text form, two digits per
// byte in byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct Hash128
{
    uint8_t bytes[16] = {};

    bool operator==(const Hash128& other) const { return memcmp(bytes, other.bytes, sizeof(bytes)) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

std::string Hash128ToString(const Hash128& hash);
// Reads at most the first 32 characters; a digit of either case, any other character as 0.
Hash128 StringToHash128(const std::string& text);
