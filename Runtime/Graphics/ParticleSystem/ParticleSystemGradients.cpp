// MinMaxGradient evaluation: the keyed path, the flattened tables with fixed-point times, and
// the blend of two packed colours two channels at a time.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <algorithm>
#include <cstring>

namespace
{
// Evaluates a colour setting at a time, either from the keyed gradients or from flattened tables
// that InitializeOptimized has to fill first. Results pass through BlendColors, which interpolates
// between neighbouring table entries and also mixes the min and max results by the random byte. A
// table is a copy of the gradient as it stood when it was built, so later key changes do not reach
// it.
uint32_t PackedColor(ColorRGBA32 color)
{
    uint32_t packed;
    memcpy(&packed, &color, sizeof(packed));
    return packed;
}

ColorRGBA32 UnpackedColor(uint32_t packed)
{
    ColorRGBA32 color;
    memcpy(&color, &packed, sizeof(color));
    return color;
}
}

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255)
    , maxColor(255, 255, 255, 255)
    , minMaxState(kGradientStateColor)
{
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& optimized) const
{
    maxGradient.InitializeOptimized(optimized.max);
    if (minMaxState == kGradientStateRandomGradients)
        minGradient.InitializeOptimized(optimized.min);
}

ColorRGBA32 BlendColors(ColorRGBA32 from, ColorRGBA32 to, uint32_t factor)
{
    // from·(256 − f) + to·f never goes below zero or past 16 bits, so two channels share a
    // word without borrowing from each other.
    const uint32_t a = PackedColor(from), b = PackedColor(to);
    const uint32_t keep = 256 - factor;
    // Each channel gets a 16-bit lane: 10 to 200 at factor 128 gives 10·128 + 200·128 = 26880, and
    // the shift leaves 105.
    const uint32_t redBlue = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * factor) >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * factor) & 0xFF00FF00u;
    return UnpackedColor(redBlue | greenAlpha);
}

ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t randomByte)
{
    switch (gradient.minMaxState)
    {
        case kGradientStateColor:
            return gradient.maxColor;
        case kGradientStateGradient:
            return gradient.maxGradient.Evaluate(t);
        case kGradientStateRandomColors:
            return BlendColors(gradient.minColor, gradient.maxColor, randomByte);
        default:
            return BlendColors(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), randomByte);
    }
}

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
{
    const uint32_t count = std::min(gradient.keyCount, (uint32_t)OptimizedGradient::kMaxKeys);
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // Written as t > 0 so that NaN also becomes 0.
    const float clamped = t > 0.0f ? t : 0.0f;
    uint32_t time = (uint32_t)((clamped > 1.0f ? 65535.0f : clamped * 65535.0f) + 0.5f);
    // Holds the end keys outside their range, keeps the subtraction below from wrapping, and stops
    // the search at count − 2 at the latest, so i + 1 is a filled entry.
    time = std::clamp(time, gradient.times[0], gradient.times[count - 1]);
    uint32_t i = 0;
    while (i + 1 < count && time > gradient.times[i + 1])
        ++i;
    const uint32_t factor = ((time - gradient.times[i]) * gradient.reciprocals[i + 1]) >> 16;
    return BlendColors(gradient.colors[i], gradient.colors[i + 1], factor);
}

// Reads both tables, so they must have been built in the random gradients state.
ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint32_t randomByte)
{
    return BlendColors(EvaluateOptimizedGradient(gradient.min, t), EvaluateOptimizedGradient(gradient.max, t), randomByte);
}
