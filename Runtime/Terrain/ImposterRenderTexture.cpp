#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>

ImposterAtlasLayout LayOutImposterAtlas(const std::vector<float>& aspectRatios, int imposterSize, int maxWidth)
{
    ImposterAtlasLayout layout;
    float sum = 0.0f;
    for (float aspect : aspectRatios)
        sum += std::min(aspect, 1.0f) * static_cast<float>(imposterSize) + 1.0f;

    const int needed = static_cast<int>(sum + 0.5f);
    int power = 1;
    while (power < needed && power < (1 << 30))
        power <<= 1;
    int width = (needed - power / 2 >= power - needed) ? power : power / 2;
    width = std::max(1, std::min(width, maxWidth));
    layout.width = width;

    layout.areas.resize(aspectRatios.size());
    if (sum <= 0.0f)
        return layout;
    const float texel = 1.0f / static_cast<float>(width);
    float x = 0.0f;
    for (size_t i = 0; i < aspectRatios.size(); ++i)
    {
        const float w = std::min(aspectRatios[i], 1.0f) * static_cast<float>(imposterSize) / sum;
        layout.areas[i] = Rectf(x + texel, 0.0f, w - 2.0f * texel, 1.0f);
        x += w;
    }
    return layout;
}

float WrapImposterAngle(float difference)
{
    const float twoPi = 6.28318530718f;
    float wrapped = difference - std::floor(difference / twoPi) * twoPi;
    if (wrapped > 3.14159265359f)
        wrapped -= twoPi;
    return wrapped;
}

bool ImposterAnglesChanged(float lastX, float lastY, float x, float y)
{
    if (std::isinf(lastX))
        return true;
    if (std::fabs(WrapImposterAngle(x - lastX)) >= kImposterAngleThreshold)
        return true;
    if (std::isinf(lastY))
        return true;
    return std::fabs(WrapImposterAngle(y - lastY)) >= kImposterAngleThreshold;
}

void ComputeImposterBillboardParams(float angleX, float& angleFactor, float& offsetFactor)
{
    float degrees = angleX * 0.5f / 3.14159265359f * 360.0f;
    if (!(degrees <= 90.0f))
        degrees -= 360.0f; // a pitch of 350 degrees looks up by 10
    angleFactor = 1.0f - std::cos(degrees / 360.0f * 6.28318530718f);
    const float a = std::fabs(degrees);
    if (a < 40.0f)
    {
        offsetFactor = 0.1f;
        return;
    }
    const float s = std::clamp((a - 40.0f) / 50.0f, 0.0f, 1.0f);
    offsetFactor = std::max(3.0f * s * s - 2.0f * s * s * s, 0.1f);
}
