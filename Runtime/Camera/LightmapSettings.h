// LightmapSettings: the scene's lightmap manager (class ID 157, a level manager in manager-context
// slot 20): the baked lightmaps that renderers index by their lightmap index, the lightmaps mode
// the render loops combine them by, and the scene's light probes. It keeps the device texture IDs
// of every lightmap ready for the per-object lightmap set-up.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class LightProbes;
class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Never stored nor given to scripts: always none in the player.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

// The device textures of one lightmap; 0 for a missing texture.
struct LightmapTextureIDs
{
    TextureID color;
    TextureID indirect;
    TextureID third;
};

class LightmapSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum LightmapsMode
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        kRNMMode = 3,
        kLightmapsModeCount = 4
    };

    // Renderers reserve lightmap indices 254 (lit through a terrain) and 255 (none).
    enum { kMaxLightmaps = 254 };

    typedef dynamic_array<LightmapData> Lightmaps;

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);

    const Lightmaps& GetLightmaps() const { return m_Lightmaps; }
    // The whole list, unlimited (scripts set it).
    void SetLightmaps(const Lightmaps& lightmaps);
    // Appends up to the 254-lightmap limit; the excess is dropped with an error.
    void AppendLightmaps(const Lightmaps& lightmaps);
    void ClearLightmaps();

    int GetLightmapsMode() const { return m_LightmapsMode; }
    // Stored unchecked and without a rebuild (the script property).
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    bool GetUseDualLightmapsInForward() const;

    // The textures a renderer of that lightmap index is drawn with; null for an index that
    // names no lightmap of the table, and always for 254 and above, which renderers reserve
    // even when scripts set a longer list.
    const LightmapTextureIDs* GetLightmapTextures(int lightmapIndex) const;
    const dynamic_array<LightmapTextureIDs>& GetLightmapTextureTable() const { return m_TextureTable; }

private:
    void Rebuild();

    PPtr<LightProbes> m_LightProbes;
    Lightmaps m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
    dynamic_array<LightmapTextureIDs> m_TextureTable;
};

// The display names of the lightmaps modes; "Unknown" outside them.
const char* GetLightmapsModeName(int mode);

LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}
