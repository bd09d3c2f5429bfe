// DetailDatabase: a terrain's detail layers (grass and small meshes): the patches with the layers
// and object counts of each, the prototypes, the waving-grass settings, and, in its stored record,
// the tree database's arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include "Runtime/Graphics/Texture2D.h"
class TreeDatabase;

namespace Korva
{
class GameObject;
}

// A byte array stored with the stream aligned to 4 after its bytes, inside its own node.
class AlignedByteArray : public std::vector<uint8_t>
{
public:
    using std::vector<uint8_t>::vector;
};

template<>
struct SerializeTraits<AlignedByteArray> : SerializeTraitsArray<AlignedByteArray, SerializeTypeName_vector>
{
    template<class TransferFunction>
    static void Transfer(AlignedByteArray& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<uint8_t>&>(data));
        transfer.Align();
    }
};

struct DetailPatch
{
    DECLARE_SERIALIZE(DetailPatch)
    AABB bounds;
    AlignedByteArray layerIndices;
    AlignedByteArray numberOfObjects;
    // Run time only: the patch mesh must be built again.
    bool dirty = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(bounds);
        TRANSFER(layerIndices);
        TRANSFER(numberOfObjects);
    }
};

struct DetailPrototype
{
    DECLARE_SERIALIZE(DetailPrototype)
    PPtr<Korva::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// True when the instance ID names an object that is loaded or can be loaded from its file.
bool IsDetailPrototypeObjectAvailable(int instanceID);

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
    TRANSFER(maxWidth);
    TRANSFER(minHeight);
    TRANSFER(maxHeight);
    TRANSFER(noiseSpread);
    TRANSFER(bendFactor);
    TRANSFER(healthyColor);
    TRANSFER(dryColor);
    TRANSFER(lightmapFactor);
    TRANSFER(renderMode);
    TRANSFER(usePrototypeMesh);
    // Version 1 had no mesh switch: a prototype object meant a mesh.
    if (transfer.IsOldVersion(1))
        usePrototypeMesh = IsDetailPrototypeObjectAvailable(prototype.GetInstanceID()) ? 1 : 0;
}

class DetailDatabase
{
public:
    DECLARE_SERIALIZE(DetailDatabase)
    explicit DetailDatabase(TreeDatabase& trees) : m_TreeDatabase(trees) {}

    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    void SetPatches(const std::vector<DetailPatch>& patches) { m_Patches = patches; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes) { m_DetailPrototypes = prototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchLayout(int patchCount, int patchSamples);
    const std::vector<PPtr<Texture2D> >& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }
    void SetPreloadTextureAtlasData(const std::vector<PPtr<Texture2D> >& textures) { m_PreloadTextureAtlasData = textures; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }

    // The source meshes and the texture atlas must be made again.
    void SetDetailPrototypesDirty() { m_IsPrototypesDirty = true; }
    bool IsPrototypesDirty() const { return m_IsPrototypesDirty; }
    void UpdateDetailPrototypesIfDirty();
    // Makes the source meshes of the prototypes and packs their textures into the atlas.
    void RefreshPrototypes();
    // On the loading thread: packs the stored preload textures into an atlas not yet registered.
    void GenerateTextureAtlasThreaded();

    // False (with nothing changed) when the stored patches agree with the stored layout; else the
    // database is emptied and true is returned, for the caller to report.
    bool ClearIfMalformed();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TreeDatabase& m_TreeDatabase;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = 16;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D> > m_PreloadTextureAtlasData;
    // Not stored: the atlas rectangle of each preload texture, from the threaded atlas build.
    std::vector<Rectf> m_PreloadTextureAtlasUVLayout;
    bool m_IsPrototypesDirty = true;
};

#include "Runtime/Terrain/TreeDatabase.h"

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Patches);
    TRANSFER(m_DetailPrototypes);
    TRANSFER(m_PatchCount);
    TRANSFER(m_PatchSamples);
    TRANSFER(m_RandomRotations);
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    TRANSFER(m_WavingGrassStrength);
    TRANSFER(m_WavingGrassAmount);
    TRANSFER(m_WavingGrassSpeed);
    transfer.Transfer(m_TreeDatabase.GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase.GetTreePrototypes(), "m_TreePrototypes");
    TRANSFER(m_PreloadTextureAtlasData);
}
