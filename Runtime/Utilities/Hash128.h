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

    static const char* GetTypeString() { return "Hash128"; }
    // Stored byte by byte, "bytes[0]" to "bytes[15]".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]", "bytes[6]", "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]" };
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

std::string Hash128ToString(const Hash128& hash);
// Reads at most the first 32 characters; a digit of either case, any other character as 0.
Hash128 StringToHash128(const std::string& text);
