// The sRGB curves in single precision with their stored constants, and the colour conversions
// that follow the active colour space.
#include "Runtime/Math/ColorSpaceConversion.h"

#include <atomic>
#include <cmath>

namespace
{
// Set from whichever thread makes the player settings; read by every thread that converts.
std::atomic<ActiveColorSpaceFunction> gActiveColorSpace{nullptr};
}

void SetActiveColorSpaceFunction(ActiveColorSpaceFunction function)
{
    gActiveColorSpace.store(function, std::memory_order_release);
}

int GetActiveColorSpace()
{
    const ActiveColorSpaceFunction activeColorSpace = gActiveColorSpace.load(std::memory_order_acquire);
    return activeColorSpace != nullptr ? activeColorSpace() : -1;
}

float GammaToLinearSpace(float value)
{
    // The linear segment includes its end, and takes negative values too.
    if (value <= 0.04045f)
        return value / 12.92f;
    // Values of 1 and above follow the power alone, without the offset.
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // 0.41666, not 1/2.4: stored colours were made with this exponent.
    const float power = std::pow(value, 0.41666f);
    if (value <= 1.0f)
        return power * 1.055f - 0.055f;
    return power;
}

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBAf ActiveToGammaColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
}
