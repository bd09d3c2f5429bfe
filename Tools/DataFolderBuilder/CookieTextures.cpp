// Cookie textures filled from their alpha functions for the data files that hold them.
#include "Tools/DataFolderBuilder/CookieTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Graphics/Texture2D.h"

float SoftSpotCookieAlpha(float u, float v)
{
    const float distance = 2.0f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    const float t = std::clamp((0.9f - distance) / 0.5f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

bool FillCookieTexture(Texture2D& texture, CookieAlpha alpha, int size)
{
    if (!texture.InitTexture(size, size, kTexFormatAlpha8, 0, 1) || texture.GetRawImageData() == nullptr)
        return false;
    uint8_t* texel = texture.GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *texel++ = (uint8_t)std::lround(std::clamp(alpha((x + 0.5f) / size, (y + 0.5f) / size), 0.0f, 1.0f) * 255.0f);
    // Clamped, so that the dark border holds beyond the cone's edge.
    texture.GetSettings().m_WrapMode = 1;
    return true;
}
