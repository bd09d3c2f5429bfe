// The gradient's default, its key setters with the repair of lists of fewer than two keys, and its
// fixed-point evaluation on 8-bit colours and 16-bit times, plain and merged.
#include "Runtime/Math/Gradient.h"

#include <algorithm>

namespace
{
const uint32_t kTimeScale = 65535;

// 0 to 1 onto 0 to 65535, rounded; NaN counts as 0.
uint16_t ToKeyTime(float t)
{
    const float u = t > 0.0f ? t : 0.0f;
    return (uint16_t)(u > 1.0f ? kTimeScale : (uint32_t)(u * (float)kTimeScale + 0.5f));
}

// 0 to 1 onto 0 to 255, rounded; NaN counts as 0.
uint8_t ToChannel(float v)
{
    const float w = v > 0.0f ? v : 0.0f;
    return (uint8_t)(w > 1.0f ? 255u : (uint32_t)(w * 255.0f + 0.5f));
}

// Exact for negative differences too: the shift floors.
inline uint8_t BlendChannel(uint8_t from, uint8_t to, uint32_t factor)
{
    return (uint8_t)(from + (((int)to - (int)from) * (int)factor >> 8));
}

// 0 at t0, 256 at t1; keys at one time count as one unit apart.
inline uint32_t BlendFactor(uint32_t t, uint32_t t0, uint32_t t1)
{
    const uint32_t span = t1 == t0 ? 1u : t1 - t0;
    return (((t - t0) * 65536u) / span) >> 8;
}

// Gnome sort: keys of equal time keep their given order.
template<class SwapKeys>
void SortKeys(const uint16_t* times, int count, SwapKeys swapKeys)
{
    int i = 0;
    while (i + 1 < count)
    {
        if (times[i] > times[i + 1])
        {
            swapKeys(i, i + 1);
            i = i > 0 ? i - 1 : i + 1;
        }
        else
            ++i;
    }
}

// The first segment i (keys i, i + 1) that holds t once t is clamped to the key range; -1 with
// fewer than two keys.
int FindSegment(const uint16_t* times, int count, uint32_t& t)
{
    if (count < 2)
        return -1;
    t = std::min(std::max(t, (uint32_t)times[0]), (uint32_t)times[count - 1]);
    for (int i = 0; i + 1 < count; ++i)
        if (t <= times[i + 1])
            return i;
    return count - 2;
}
}

GradientNEW::GradientNEW()
    : m_Keys {}, m_ColorTimes {}, m_AlphaTimes {}, m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

void GradientNEW::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
    m_NumColorKeys = 2;
}

void GradientNEW::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetColorKeys(const ColorKey* keys, int count)
{
    const int used = std::clamp(count, 0, (int)kMaxKeys);
    for (int i = 0; i < used; ++i)
    {
        m_Keys[i].r = ToChannel(keys[i].color.r);
        m_Keys[i].g = ToChannel(keys[i].color.g);
        m_Keys[i].b = ToChannel(keys[i].color.b);
        m_ColorTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumColorKeys = (uint8_t)used;
    SortKeys(m_ColorTimes, used, [this](int i, int j) { SwapColorKeys(i, j); });
    ValidateColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, int count)
{
    const int used = std::clamp(count, 0, (int)kMaxKeys);
    for (int i = 0; i < used; ++i)
    {
        m_Keys[i].a = ToChannel(keys[i].alpha);
        m_AlphaTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumAlphaKeys = (uint8_t)used;
    SortKeys(m_AlphaTimes, used, [this](int i, int j) { SwapAlphaKeys(i, j); });
    ValidateAlphaKeys();
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::SwapColorKeys(int i, int j)
{
    std::swap(m_Keys[i].r, m_Keys[j].r);
    std::swap(m_Keys[i].g, m_Keys[j].g);
    std::swap(m_Keys[i].b, m_Keys[j].b);
    std::swap(m_ColorTimes[i], m_ColorTimes[j]);
}

void GradientNEW::SwapAlphaKeys(int i, int j)
{
    std::swap(m_Keys[i].a, m_Keys[j].a);
    std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
}

void GradientNEW::SetConstantColor(ColorRGBA32 color)
{
    m_Keys[0] = color;
    m_NumColorKeys = 1;
    m_NumAlphaKeys = 1;
}

ColorRGBA32 GradientNEW::Evaluate(float t) const
{
    const uint32_t time = ToKeyTime(t);
    // The counts are limited to the eight entries wherever they come from.
    const int colorCount = std::min((int)m_NumColorKeys, (int)kMaxKeys);
    const int alphaCount = std::min((int)m_NumAlphaKeys, (int)kMaxKeys);

    ColorRGBA32 result(255, 255, 255, 255);
    uint32_t colorTime = time;
    const int colorSegment = FindSegment(m_ColorTimes, colorCount, colorTime);
    if (colorSegment >= 0)
    {
        const ColorRGBA32& from = m_Keys[colorSegment];
        const ColorRGBA32& to = m_Keys[colorSegment + 1];
        const uint32_t factor = BlendFactor(colorTime, m_ColorTimes[colorSegment], m_ColorTimes[colorSegment + 1]);
        result.r = BlendChannel(from.r, to.r, factor);
        result.g = BlendChannel(from.g, to.g, factor);
        result.b = BlendChannel(from.b, to.b, factor);
        // Without alpha keys of its own the alpha follows the colour keys' a bytes.
        result.a = BlendChannel(from.a, to.a, factor);
    }
    uint32_t alphaTime = time;
    const int alphaSegment = FindSegment(m_AlphaTimes, alphaCount, alphaTime);
    if (alphaSegment >= 0)
    {
        const uint32_t factor = BlendFactor(alphaTime, m_AlphaTimes[alphaSegment], m_AlphaTimes[alphaSegment + 1]);
        result.a = BlendChannel(m_Keys[alphaSegment].a, m_Keys[alphaSegment + 1].a, factor);
    }
    return result;
}

void GradientNEW::InitializeOptimized(OptimizedGradient& optimized) const
{
    const int colorCount = std::min((int)m_NumColorKeys, (int)kMaxKeys);
    const int alphaCount = std::min((int)m_NumAlphaKeys, (int)kMaxKeys);
    uint16_t times[OptimizedGradient::kMaxKeys];
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = m_AlphaTimes[i];

    // A duplicate takes the last time in use, which is tested in its place.
    for (int i = 0; i < count - 1; ++i)
    {
        int j = i + 1;
        while (j < count)
        {
            if (times[j] == times[i])
                std::swap(times[j], times[--count]);
            else
                ++j;
        }
    }
    SortKeys(times, count, [&times](int i, int j) { std::swap(times[i], times[j]); });

    for (int k = 0; k < count; ++k)
    {
        optimized.times[k] = times[k];
        optimized.colors[k] = Evaluate((float)times[k] / (float)kTimeScale);
    }
    optimized.keyCount = (uint32_t)count;
    for (int i = 1; i < count; ++i)
    {
        const uint32_t span = times[i] > times[i - 1] ? (uint32_t)(times[i] - times[i - 1]) : 1u;
        optimized.reciprocals[i] = (1u << 24) / span + 1;
    }
}
