// SplatDatabase: a terrain's texture layers (a texture, its normal map, tiling and offset), the
// alpha maps that hold four layers' weights each, and the resolutions of the alpha maps and the
// base map.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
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

class TerrainData;
class ColorRGBAf;

// A layer as scripts hold it (the field order of the script class).
struct MonoSplatPrototype
{
    ScriptingObjectPtr texture;
    ScriptingObjectPtr normalMap;
    Vector2f tileSize;
    Vector2f tileOffset;
};

// Script layer to native: each texture by the wrapper's native object, else by its instance ID
// when that names a 2D texture; none for null.
void SplatPrototypeToCpp(const MonoSplatPrototype& source, SplatPrototype& dest);
// Native layer to script: each texture's wrapper (loaded when needed), null for none.
void SplatPrototypeToMono(const SplatPrototype& source, MonoSplatPrototype& dest);

// One layer as the base map samples it: a mip level of its texture as RGBA32 texels and the
// 16.16 fixed-point walk over it (masks wrap the texture, steps advance one base-map texel).
struct SplatSampler
{
    const uint8_t* texels = nullptr;
    int width = 0;
    int32_t maskU = 0, maskV = 0;
    int32_t stepU = 0, stepV = 0;
    int32_t startU = 0;
    int32_t v = 0;
};

class SplatDatabase
{
public:
    DECLARE_SERIALIZE(SplatDatabase)
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;

    explicit SplatDatabase(TerrainData* owner = nullptr);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // After a load (not on the loading thread): every alpha map the layers need and the file
    // lacks is made anew, and the base map must be computed again.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Computes the base map from the layers and alpha maps, sending it to the graphics device
    // when asked; on the loading thread it is computed only (and not registered).
    void RecalculateBasemap(bool upload);
    // True when the base map was dirty and has been computed again.
    bool RecalculateBasemapIfDirty();
    // Registers the base map on first use (hide flags 13, clamp) and sends it to the device.
    void UploadBasemap();
    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    Texture2D* GetBasemap() const { return m_BaseMap; }

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    // New layers: alpha maps are made or destroyed to hold ceil(n / 4), then the base map follows.
    void SetSplatPrototypes(const std::vector<SplatPrototype>& splats);
    const std::vector<PPtr<Texture2D> >& GetAlphaTextures() const { return m_AlphaTextures; }
    void SetAlphaTextures(const std::vector<PPtr<Texture2D> >& textures) { m_AlphaTextures = textures; }
    // The alpha map of that index, loaded when needed; null (with an error for an index outside
    // the list) when there is none.
    Texture2D* GetAlphaTexture(int index);
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    // Clamped to 16..2048; every alpha map is resized and cleared (all weights are lost).
    void SetAlphamapResolution(int resolution);
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution);
    // Both resolutions and nothing else.
    void Init(int alphamapResolution, int basemapResolution);

    // Weights of a texel block, layer fastest: map[(row * width + column) * layers + layer].
    // False (nothing read or written) for a block outside the alpha maps.
    bool GetAlphamaps(int x, int y, int width, int height, float* map);
    // Writes them (the texture clamps each to a byte) and marks the base map dirty.
    bool SetAlphamaps(int x, int y, int width, int height, const float* map);
    // The whole weight field as bytes, out[(row * R + column) * layers + layer]; R may change to
    // alpha map 0's width.
    void GetAlphamaps(dynamic_array<uint8_t>& out);

    // A new alpha map of the current resolution filled with the colour, named after the number
    // of alpha maps the list holds now.
    Texture2D* AllocateAlphamap(const ColorRGBAf& fill);

    // The 16.16 blend of the layers into a square base map of RGBA32 texels. Each channel
    // saturates at 255 where weights sum above 255.
    static void BlendBasemap(SplatSampler* samplers, int layerCount, const uint8_t* weights, int alphamapResolution, int basemapResolution, uint8_t* out);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Splats);
        TRANSFER(m_AlphaTextures);
        TRANSFER(m_AlphamapResolution);
        TRANSFER(m_BaseMapResolution);
    }

private:
    int GetAlphamapCountForLayers() const { return ((int)m_Splats.size() + 3) / 4; }
    // Grows the list to the layers' count with fresh alpha maps (the first filled with layer 0).
    void AddMissingAlphamaps();
    bool IsInsideAlphamaps(int x, int y, int width, int height) const;

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D> > m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    TerrainData* m_TerrainData;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    // Not stored: a new or loaded database computes its base map.
    bool m_BaseMapDirty = true;
};
