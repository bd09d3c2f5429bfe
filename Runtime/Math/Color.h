// ColorRGBAf, a colour of four floats in the range 0 to 1, and ColorRGBA32, one of four bytes.
// Only what their users need lives here.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

class ColorRGBAf
{
public:
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

inline bool IsFinite(const ColorRGBAf& c) { return __builtin_isfinite(c.r) && __builtin_isfinite(c.g) && __builtin_isfinite(c.b) && __builtin_isfinite(c.a); }

// Four bytes r, g, b, a. Stored as one unsigned int whose bytes keep the order r, g, b, a in data
// of either byte order: what a byte-swapping transfer reverses is reversed back.
class ColorRGBA32
{
public:
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }
    // The memory image is the stored image in native byte order.
    static constexpr bool AllowTransferOptimization() { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba;
        memcpy(&rgba, this, sizeof(rgba));
        if (transfer.ConvertEndianess() && transfer.IsWriting())
            SwapEndianBytes(rgba);
        transfer.Transfer(rgba, "rgba", kMetaHiddenField);
        if (transfer.IsReading())
        {
            if (transfer.ConvertEndianess())
                SwapEndianBytes(rgba);
            memcpy(this, &rgba, sizeof(rgba));
        }
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "a ColorRGBA32 is stored as one 32-bit value");

// A float component clamped to 0..1, scaled to 255 and rounded half up; NaN, which has no
// place in the range, gives 0 rather than an undefined conversion.
inline uint8_t ColorComponentToByte(float value)
{
    const float clamped = value > 0.0f ? (value > 1.0f ? 1.0f : value) : 0.0f;
    return (uint8_t)(int)(clamped * 255.0f + 0.5f);
}

inline ColorRGBA32 ColorRGBAfToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ColorComponentToByte(color.r), ColorComponentToByte(color.g), ColorComponentToByte(color.b), ColorComponentToByte(color.a));
}

// Each byte over 255.
inline ColorRGBAf ColorRGBA32ToFloats(const ColorRGBA32& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
