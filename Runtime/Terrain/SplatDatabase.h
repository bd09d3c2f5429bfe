// SplatDatabase: a terrain's texture layers (a texture, its normal map, tiling and offset), the
// alpha maps that hold four layers' weights each, and the resolutions of the alpha maps and the
// base map.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include "Runtime/Graphics/Texture2D.h"

struct SplatPrototype
{
    DECLARE_SERIALIZE(SplatPrototype)
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(texture);
        TRANSFER(normalMap);
        TRANSFER(tileSize);
        TRANSFER(tileOffset);
    }
};

class SplatDatabase
{
public:
    DECLARE_SERIALIZE(SplatDatabase)

    // After a load: nothing for an asset read on the loading thread (its base map was computed
    // there); else the base map must be computed again.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Computes the base map from the layers and alpha maps (with the splat materials), sending it
    // to the graphics device when asked; on the loading thread it is computed only.
    void RecalculateBasemap(bool upload);
    // True when the base map was dirty and has been computed again.
    bool RecalculateBasemapIfDirty();
    void UploadBasemap();
    bool IsBasemapDirty() const { return m_BaseMapDirty; }

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    void SetSplatPrototypes(const std::vector<SplatPrototype>& splats) { m_Splats = splats; }
    const std::vector<PPtr<Texture2D> >& GetAlphaTextures() const { return m_AlphaTextures; }
    void SetAlphaTextures(const std::vector<PPtr<Texture2D> >& textures) { m_AlphaTextures = textures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Splats);
        TRANSFER(m_AlphaTextures);
        TRANSFER(m_AlphamapResolution);
        TRANSFER(m_BaseMapResolution);
    }

private:
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D> > m_AlphaTextures;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    // Not stored: a new or loaded database computes its base map.
    bool m_BaseMapDirty = true;
};
