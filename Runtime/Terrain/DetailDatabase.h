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
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class TreeDatabase;
class TerrainData;
class Mesh;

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

    // Run time only: the source mesh, uvs already in the atlas. Empty: the layer draws nothing.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum DetailRenderMode
{
    kDetailRenderBillboard = 0,
    kDetailRenderVertexLit = 1,
    kDetailRenderWaving = 2
};

// True when the instance ID names an object that is loaded or can be loaded from its file.
bool IsDetailPrototypeObjectAvailable(int instanceID);

// A prototype as scripts hold it (the field order of the script class). It has no lightmap
// factor: converting to native leaves that field of the target as it was.
struct MonoDetailPrototype
{
    ScriptingObjectPtr prototype;
    ScriptingObjectPtr prototypeTexture;
    ColorRGBAf healthyColor;
    ColorRGBAf dryColor;
    float minWidth, maxWidth, minHeight, maxHeight;
    float noiseSpread;
    float bendFactor;
    int32_t renderMode;
    int32_t usePrototypeMesh;
};

// Script prototype to native: each object by the wrapper's native object, else by its instance
// ID when that names a game object or a 2D texture; none for null. The rest one to one.
void DetailPrototypeToCpp(const MonoDetailPrototype& source, DetailPrototype& dest);
// Native prototype to script: each object's wrapper (loaded when needed), null for none.
void DetailPrototypeToMono(const DetailPrototype& source, MonoDetailPrototype& dest);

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
    DetailDatabase(TerrainData* owner, TreeDatabase& trees) : m_TerrainData(owner), m_TreeDatabase(trees) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    // Counts of one prototype over a region of detail samples, row by row (width per row).
    // GetLayer leaves the elements of patches without the layer as they were.
    void GetLayer(int xBase, int yBase, int width, int height, int detailIndex, int* map) const;
    // Values are clamped to 0..255; a layer left all zero leaves its patch. The users hear 16.
    void SetLayer(int xBase, int yBase, int width, int height, int detailIndex, const int* map);
    // The prototype indices present in the region, ascending into out when given; their number.
    int GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const;
    // Discards every count: resolution / perPatch patches a side, of perPatch (8..1000) cells.
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    int GetResolutionPerPatch() const { return m_PatchSamples; }
    // Replaces the prototypes, rebuilds their meshes and the atlas; the users hear 8.
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    bool IsPatchDirty(int x, int z) const;
    bool IsPatchEmpty(int x, int z) const;
    void ResetDirtyDetails();
    // The layer position of the prototype in the patch, appended with zero counts when absent.
    int AddLayerIndex(int detailIndex, DetailPatch& patch) const;
    void RemoveLocalLayerIndex(int layer, DetailPatch& patch) const;
    void RemoveDetailPrototype(int index);
    static void CleanupPrototype(DetailPrototype& prototype);
    void SetDirty() {}
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
    const ColorRGBAf& GetWavingGrassTintValue() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

    // The mesh of every object of one render mode in patch (patchX, patchZ), positions local to
    // the terrain of the given size; null when the patch has none. The caller owns the mesh.
    Mesh* BuildMesh(int patchX, int patchZ, const Vector3f& size, int renderMode, float density);
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount, int& indexCount) const;
    void GenerateMesh(Mesh& mesh, int patchX, int patchZ, const Vector3f& size, int renderMode, float density, int vertexCount, int indexCount);

    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    void SetPatches(const std::vector<DetailPatch>& patches) { m_Patches = patches; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    // The stored list as it stands, nothing rebuilt and nobody told (the data-folder builder).
    void SetStoredDetailPrototypes(const std::vector<DetailPrototype>& prototypes) { m_DetailPrototypes = prototypes; }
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
    // The patch of patch-grid cell (x, z), null outside the grid.
    const DetailPatch* FindPatch(int x, int z) const;
    // True when the prototype at index is a usable source of objects of that mode.
    const DetailPrototype* LayerPrototype(const DetailPatch& patch, int layer, int renderMode) const;
    void BuildSourceMeshes(std::vector<Texture2D*>& sources);
    void PackAtlas(const std::vector<Texture2D*>& sources);

    TerrainData* m_TerrainData;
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
    Texture2D* m_AtlasTexture = nullptr;
    Rand m_Random{0};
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
