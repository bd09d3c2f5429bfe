// KorvaGUID: the engine's 128-bit identifier. Its text form writes each of the four words lowest
// hexadecimal digit first, which every stored GUID text relies on.
#pragma once

#include <cstdint>
#include <string>

struct KorvaGUID
{
    uint32_t data[4] = { 0, 0, 0, 0 };

    KorvaGUID() = default;
    KorvaGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{ a, b, c, d } {}

    // Fills the GUID from a newly made random UUID; answers false when no random bytes could be had.
    bool Init();
    bool IsValid() const { return data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0; }

    bool operator==(const KorvaGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3];
    }
    bool operator!=(const KorvaGUID& other) const { return !(*this == other); }
    bool operator<(const KorvaGUID& other) const
    {
        for (int i = 0; i < 4; ++i)
        {
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        }
        return false;
    }
};

enum { kGUIDStringLength = 32 };

std::string GUIDToString(const KorvaGUID& guid);
// Writes the 32 characters without a terminator.
void GUIDToString(const KorvaGUID& guid, char* buffer);
KorvaGUID StringToGUID(const char* text, size_t length);
KorvaGUID StringToGUID(const std::string& text);
bool CompareGUIDStringLess(const KorvaGUID& a, const KorvaGUID& b);
