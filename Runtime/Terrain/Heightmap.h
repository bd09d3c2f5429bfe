// Heightmap: a terrain's grid of 16-bit heights (m_Width samples along x, m_Height along z; a
// sample of 32766 is the full height m_Scale.y, m_Scale.x and .z the spacing), its default physic
// material, and the kit height field made from it on first use and shared by every terrain
// collider of its terrain data, which it keeps a list of so that they follow it.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Mesh;
class NxHeightField;
struct NxHeightFieldDesc;
class PhysicMaterial;
class TerrainCollider;
class TerrainData;
class TerrainRenderer;
class VBO;
struct SubMesh;

// The stored fields of a heightmap, in their stored order, of anything that holds them.
template<class Fields, class TransferFunction>
void TransferHeightmapFields(Fields& fields, TransferFunction& transfer)
{
    transfer.Transfer(fields.m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(fields.m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(fields.m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(fields.m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(fields.m_Width, "m_Width");
    transfer.Transfer(fields.m_Height, "m_Height");
    transfer.Transfer(fields.m_Levels, "m_Levels");
    transfer.Transfer(fields.m_Scale, "m_Scale");
}

class Heightmap
{
public:
    DECLARE_SERIALIZE(Heightmap)
    // The largest sample: the full height.
    static constexpr int kMaxHeight = 32766;

    explicit Heightmap(TerrainData& owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const Vector3f& GetScale() const { return m_Scale; }
    // Tool setters: the scale, and the resolution with its samples (x fastest: row after row along
    // x, rows along z), without levels or errors. The kit height field reloads and the colliders
    // follow.
    void SetScale(const Vector3f& scale);
    void SetHeights(int width, int height, const std::vector<int16_t>& heights);
    // Samples (x, z), z fastest: m_Heights[x * m_Height + z].
    int16_t GetSample(int x, int z) const { return m_Heights[(size_t)x * m_Height + z]; }

    // A square grid of 2^n * 16 + 1 samples nearest the resolution (at least 33), all zero.
    void SetResolution(int resolution);
    static int GetAdjustedSize(int resolution);
    // The scale that stretches the grid to the size; errors and bounds follow.
    void SetSize(const Vector3f& size);
    int GetPatchIndex(int px, int pz, int level) const;

    // World height of the sample, coordinates clamped to the grid.
    float GetHeight(int x, int z) const;
    // Normalised (0 to 1) heights of a rectangle, x fastest; false with an error naming the
    // terrain data (and nothing written) for a rectangle that leaves the grid.
    bool GetHeights(int xBase, int zBase, int width, int height, float* out) const;
    // x and z are normalised over the terrain; the cell splits from (ix, iz) to (ix+1, iz+1).
    float GetInterpolatedHeight(float x, float z) const;
    Vector3f GetInterpolatedNormal(float x, float z) const;
    float GetSteepness(float x, float z) const;
    float GetMaximumHeightError(int px, int pz, int level) const { return m_PrecomputedError[(size_t)GetPatchIndex(px, pz, level)]; }
    // The patch's box in the terrain's local space, from its stored lowest and highest sample;
    // without an argument the root patch's.
    AABB GetBounds(int px, int pz, int level) const;
    AABB GetBounds() const { return GetBounds(0, 0, m_Levels); }

    // Writes a rectangle of normalised heights (x fastest), clamped into 0..32766. With delayLOD
    // the touched patches' errors wait (as +infinity) for RecomputeInvalidPatches. False with an
    // error naming the terrain data, and nothing changed, for a rectangle that leaves the grid.
    bool SetHeights(int xBase, int zBase, int width, int height, const float* values, bool delayLOD);
    // Recomputes the patches left pending by delayed edits; out gets their indices.
    void RecomputeInvalidPatches(std::vector<int>& out);
    const std::vector<int16_t>& GetHeights() const { return m_Heights; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    // The material of the height field: it reloads and the colliders follow; nobody is told.
    void SetPhysicMaterial(PPtr<PhysicMaterial> material);
    // The kit material index of the default physic material, or 0.
    int GetMaterialIndex() const;
    // ((m_Width - 1) × x, y, (m_Height - 1) × z).
    Vector3f GetSize() const;

    int GetLevels() const { return m_Levels; }
    // Patches of all levels: 4^m_Levels + ... + 4 + 1.
    static int GetTotalPatchCount(int levels);
    const std::vector<float>& GetPrecomputedError() const { return m_PrecomputedError; }
    const std::vector<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // A patch's 17 x 17 vertices (position, normal looking across the renderer's neighbours,
    // texture coordinates 0 to 1 over the terrain, 32 bytes each) into the buffer, and the
    // cached strip of its edge mask; the submesh gets the draw range and the patch bounds.
    void UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int edgeMask, const TerrainRenderer* renderer) const;
    void UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int edgeMask) const;
    // The same into a mesh's channels and submesh 0.
    void UpdatePatchMesh(Mesh& mesh, int x, int z, int level, int edgeMask, const TerrainRenderer* renderer) const;
    void UpdatePatchIndices(Mesh& mesh, int x, int z, int level, int edgeMask) const;
    // World height of a sample that may lie one sample past this grid, read from the renderer's
    // neighbouring terrain there; clamped to the edge without one.
    float GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;

    // A stored heightmap whose arrays disagree with its shape becomes the flat 33 x 33 one, with
    // an error naming the terrain data; true when it was reset.
    bool ResetIfMalformed();
    // The same for a grid whose shape does not match its samples, the one fault that reads out
    // of the samples; checked as the heightmap is read, before anything can query it.
    bool ResetIfSamplesMismatch();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferHeightmapFields(*this, transfer); }
    template<class Fields, class TransferFunction>
    friend void TransferHeightmapFields(Fields& fields, TransferFunction& transfer);

    // The kit height field, made on first use through the physics service; null without a physics
    // module, or (with an error) for a resolution that does not match the samples.
    NxHeightField* GetNxHeightField();
    // Makes the kit field (or reloads the one there is); nothing without a physics module.
    void CreateNx();
    // Reloads the kit field, which stays the same object, from the samples; nothing without one.
    void UpdateNx();
    void CleanupNx();
    // Rows m_Width, columns m_Height, the samples (allocated under kMemTerrain: the caller frees
    // them with FreeDescSamples), stride 4 and convex edge threshold 4; the rest is left alone.
    void BuildDesc(NxHeightFieldDesc& desc) const;
    static void FreeDescSamples(NxHeightFieldDesc& desc);
    // Every collider, in list order, makes its shape again.
    void RecreateShapes();
    // The asset woke: the kit field is made and the colliders make their shapes on it.
    void AwakeFromLoad();

    // The colliders that use the height field: a collider joins at the head, leaving any list it
    // was in.
    void AddCollider(TerrainCollider& collider);
    void RemoveCollider(TerrainCollider& collider);
    const std::vector<TerrainCollider*>& GetColliders() const { return m_Colliders; }

private:
    bool IsInsideGrid(int xBase, int zBase, int width, int height, const char* what) const;
    void PrecomputeError(int xBase, int zBase, int width, int height, bool delayLOD);
    float ComputeMaximumHeightError(int px, int pz, int level) const;
    void RecalculateMinMaxHeight(int px, int pz, int level);
    Vector3f CalculateNormalSobel(int x, int z) const;
    // The cell under normalised (x, z) and the position inside it.
    struct CellPosition
    {
        int ix, iz;
        float dx, dz;
    };
    CellPosition GetCellPosition(float x, float z) const;
    // The samples describe the m_Width x m_Height grid.
    bool HasSoundGrid() const;
    bool ResetScaleIfNotFinite();
    // Stored patch errors and height ranges that are not finite are computed from the heights
    // again, with one line; true when they were.
    bool RecomputePatchesIfNotFinite();
    // The flat 33 x 33 heightmap, with an error naming the file and the terrain data.
    void ResetToFlat();

    TerrainData& m_Owner;
    std::vector<int16_t> m_Heights;
    int m_Width;
    int m_Height;
    int m_Levels;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    Vector3f m_Scale;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    NxHeightField* m_NxHeightField;
    std::vector<TerrainCollider*> m_Colliders;
};
