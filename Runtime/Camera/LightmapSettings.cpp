// The scene's lightmap list, its texture table, appending under the lightmap limit and the
// scene's light probes.
#include "Runtime/Camera/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by the mode's value, so the order must follow the LightmapsMode enum. A mode added there
// without a name here would leave a null entry.
const char* const kLightmapsModeNames[LightmapSettings::kLightmapsModeCount] = {
    "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"
};

TextureID TextureIDOf(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Lightmaps(kMemRenderer)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
    , m_TextureTable(kMemRenderer)
{
}

// The rebuild comes last, so that the texture table is emptied along with the list.
void LightmapSettings::Reset()
{
    Super::Reset();
    m_LightProbes = nullptr;
    m_Lightmaps.clear_dealloc();
    m_LightmapsMode = kDualLightmapsMode;
    m_BakedColorSpace = 0;
    m_UseDualLightmapsInForward = false;
    Rebuild();
}

// Loading fills the list directly through Transfer, and the texture table is not stored, so it has
// to be made here.
void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = probes;
}

void LightmapSettings::SetLightmaps(const Lightmaps& lightmaps)
{
    m_Lightmaps.assign(lightmaps.begin(), lightmaps.end());
    Rebuild();
}

void LightmapSettings::AppendLightmaps(const Lightmaps& lightmaps)
{
    // The sizes are taken before anything is appended, so the number of passes stays fixed even
    // when the list grows.
    const int current = (int)m_Lightmaps.size();
    const int adding = (int)lightmaps.size();
    int count = adding;
    if (current + adding > kMaxLightmaps)
    {
        // With 250 lightmaps and 10 more, 4 are taken. SetLightmaps may have stored more than 254,
        // which makes the difference negative, so it is held at 0.
        count = std::max(kMaxLightmaps - current, 0);
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.", adding, (int)kMaxLightmaps, count));
    }
    if (count == 0)
        return;
    // Element by element: the list may be this settings' own.
    for (int i = 0; i < count; ++i)
        m_Lightmaps.push_back(lightmaps[(size_t)i]);
    Rebuild();
}

void LightmapSettings::ClearLightmaps()
{
    m_Lightmaps.clear_dealloc();
    Rebuild();
}

// The flag counts only in dual mode. It is masked here, not cleared, so it applies again when the
// mode returns to dual.
bool LightmapSettings::GetUseDualLightmapsInForward() const
{
    return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
}

// The pointer leads into the texture table and is valid only until the next rebuild, which frees
// that memory.
const LightmapTextureIDs* LightmapSettings::GetLightmapTextures(int lightmapIndex) const
{
    if (lightmapIndex < 0 || lightmapIndex >= kMaxLightmaps || (size_t)lightmapIndex >= m_TextureTable.size())
        return nullptr;
    return &m_TextureTable[(size_t)lightmapIndex];
}

// Missing or unloadable textures give 0; the lightmap set-up binds black for those.
void LightmapSettings::Rebuild()
{
    // The resized entries hold no defined values, so the loop must write every field of
    // LightmapTextureIDs.
    m_TextureTable.clear_dealloc();
    m_TextureTable.resize_uninitialized(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        LightmapTextureIDs& ids = m_TextureTable[i];
        ids.color = TextureIDOf(m_Lightmaps[i].m_Lightmap);
        ids.indirect = TextureIDOf(m_Lightmaps[i].m_IndirectLightmap);
        ids.third = TextureIDOf(m_Lightmaps[i].m_ThirdLightmap);
    }
}

// SetLightmapsMode stores any number, so out-of-range modes can arrive here and must not index the
// table.
const char* GetLightmapsModeName(int mode)
{
    return mode >= 0 && mode < LightmapSettings::kLightmapsModeCount ? kLightmapsModeNames[mode] : "Unknown";
}

// Dereferences without a check, so the manager must already be in its context slot.
LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsPtr();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return ClassTestedCast<LightmapSettings>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

IMPLEMENT_REGISTER_CLASS(LightmapSettings, nullptr, nullptr, nullptr)
