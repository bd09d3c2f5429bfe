// Sampler settings: defaults, validation and the global anisotropy limits.
#include "Runtime/Graphics/TextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

// The user's quality settings write these; every texture reads them when it is applied.
static int gUserMinAniso = 1;
static int gUserMaxAniso = 16;

void TextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

// Out-of-range modes go to the nearest end: a filter of 7 becomes trilinear and -1 nearest. The
// casts give std::clamp three arguments of one type.
void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, (int)kTexFilterNearest, (int)kTexFilterTrilinear);
    m_WrapMode = std::clamp(m_WrapMode, (int)kTexWrapRepeat, (int)kTexWrapClamp);
}

int TextureSettings::GetEffectiveAniso() const
{
    // Tested before the minimum, so a request of 0 stays off even when the user minimum is 9.
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    // Returning here skips the maximum, so a minimum above it would win.
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(uint32_t textureID, int dimension, bool hasMipMap, int colorSpace) const
{
    // The casts check nothing; the filter and wrap must already be in range, which
    // CheckConsistency sees to.
    GetGfxDevice().SetTextureParams(textureID, (TextureDimension)dimension, (TextureFilterMode)m_FilterMode,
        (TextureWrapMode)m_WrapMode, GetEffectiveAniso(), hasMipMap, (TextureColorSpace)colorSpace);
}

void TextureSettings::SetAnisoLimits(int minAniso, int maxAniso)
{
    // Stored before the checks: limits out of range are logged but still take effect.
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (gUserMinAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (gUserMaxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void TextureSettings::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}
