// GUID creation from the system's random bytes and the GUID text form.
#include "Runtime/Utilities/GUID.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace
{
const char kGUIDHexDigits[] = "0123456789abcdef";

// Value of a lower-case hexadecimal digit, or -1.
int GUIDDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}

bool KorvaGUID::Init()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorString("Failed to create a GUID: no random bytes");
            *this = KorvaGUID();
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    // A random (version 4, variant 1) UUID, as the system's UUID service makes them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    for (int word = 0; word < 4; ++word)
    {
        const unsigned char* b = bytes + word * 4;
        data[word] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    return true;
}

void GUIDToString(const KorvaGUID& guid, char* buffer)
{
    for (int word = 0; word < 4; ++word)
    {
        for (int digit = 0; digit < 8; ++digit)
            buffer[word * 8 + digit] = kGUIDHexDigits[(guid.data[word] >> (digit * 4)) & 0xF];
    }
}

std::string GUIDToString(const KorvaGUID& guid)
{
    std::string text(kGUIDStringLength, '0');
    GUIDToString(guid, text.data());
    return text;
}

KorvaGUID StringToGUID(const char* text, size_t length)
{
    if (length != kGUIDStringLength)
        return KorvaGUID();
    KorvaGUID guid;
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = 0;
        for (int digit = 0; digit < 8; ++digit)
        {
            const int nibble = GUIDDigitValue(text[word * 8 + digit]);
            if (nibble < 0)
                return KorvaGUID();
            value |= static_cast<uint32_t>(nibble) << (digit * 4);
        }
        guid.data[word] = value;
    }
    return guid;
}

KorvaGUID StringToGUID(const std::string& text)
{
    return StringToGUID(text.data(), text.size());
}

bool CompareGUIDStringLess(const KorvaGUID& a, const KorvaGUID& b)
{
    char textA[kGUIDStringLength];
    char textB[kGUIDStringLength];
    GUIDToString(a, textA);
    GUIDToString(b, textB);
    return memcmp(textA, textB, kGUIDStringLength) < 0;
}
