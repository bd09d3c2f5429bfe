// GradientNEW: a colour gradient over the time 0 to 1 with up to eight colour keys and,
// independently, up to eight alpha keys, each key time 16 bits. A plain value of fixed size that
// particle systems and script gradients hold.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

// The merged form of a gradient's colour and alpha keys: one colour per distinct key time, and per
// segment the reciprocal that turns ((t - times[i - 1]) · reciprocals[i]) >> 16 into a blend factor
// from 0 to 256. Entry 0 of the reciprocals is not written.
struct OptimizedGradient
{
    enum { kMaxKeys = 16 };
    ColorRGBA32 colors[kMaxKeys];
    uint32_t times[kMaxKeys];
    uint32_t reciprocals[kMaxKeys];
    uint32_t keyCount;
};

class GradientNEW
{
public:
    enum { kMaxKeys = 8 };

    // A key as scripts give it: the colour's a is ignored; times run from 0 to 1.
    struct ColorKey
    {
        ColorRGBAf color;
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // Opaque white from time 0 to time 1.
    GradientNEW();

    // The first eight keys, sorted by time; fewer than two are repaired as below.
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount);
    // Colour keys swap their r, g, b and times, alpha keys their a and times.
    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);

    // Fewer than two keys become two keys of key 0's colour (or alpha) spanning 0 to 1.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBA32 GetConstantColor() const { return m_Keys[0]; }
    // Leaves one key in each list: evaluation answers opaque white until the gradient is validated.
    void SetConstantColor(ColorRGBA32 color);

    // The colour at time t, in fixed point; times outside the keys take the nearest key's colour.
    ColorRGBA32 Evaluate(float t) const;
    void InitializeOptimized(OptimizedGradient& optimized) const;

    // Colour key i uses the r, g, b of entry i, alpha key i its a.
    ColorRGBA32 m_Keys[kMaxKeys];
    // 0 is time 0.0, 65535 time 1.0.
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    DECLARE_SERIALIZE(GradientNEW)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = { "key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7" };
    static const char* const kColorTimeNames[kMaxKeys] = { "ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7" };
    static const char* const kAlphaTimeNames[kMaxKeys] = { "atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7" };
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    TRANSFER(m_NumColorKeys);
    TRANSFER(m_NumAlphaKeys);
    transfer.Align();
    if (transfer.IsReading())
    {
        // Stored counts past the eight entries would make evaluation read beyond them.
        if (m_NumColorKeys > kMaxKeys)
            m_NumColorKeys = kMaxKeys;
        if (m_NumAlphaKeys > kMaxKeys)
            m_NumAlphaKeys = kMaxKeys;
        ValidateColorKeys();
        ValidateAlphaKeys();
    }
}
