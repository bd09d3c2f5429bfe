// DetailRenderer: draws one terrain's grass and detail meshes for one camera. It caches the patch
// meshes of each render mode around the camera, builds the missing ones, drops those no longer
// requested, and queues the visible ones with the waving-grass parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Allocator/MemoryPoolAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Mesh;
class TerrainData;
namespace Korva
{
class Material;
}

// One cached patch mesh of one render mode.
struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    bool isCulledVisible = false;
    bool isMeshNull = false;
    bool inited = false;
    int lastUsed = 0;
    int x = 0;
    int z = 0;

    DetailPatchRender() = default;
    DetailPatchRender(const DetailPatchRender&) = delete;
    DetailPatchRender& operator=(const DetailPatchRender&) = delete;
    ~DetailPatchRender();
    void DestroyMesh();
};

class DetailRenderer
{
public:
    static const int kRenderModeCount = 3;
    typedef std::map<uint32_t, DetailPatchRender, std::less<uint32_t>, memory_pool_allocator<std::pair<const uint32_t, DetailPatchRender> > > PatchRenders;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Entries whose patch the detail database flags dirty are dropped, to be rebuilt when next
    // needed; ReloadAllDetails drops every entry.
    void ReloadAllDetails();
    void ReloadDirtyDetails();
    void Render(Camera* camera, float viewDistance, int layer, float detailDensity);
    DetailPatchRender& GrabCachedPatch(int x, int z, int lightmapIndex, int renderMode, float density);
    // Destroys the materials and every cached mesh; the entries stay, not built.
    void Cleanup();

    // Kept as a byte, as the drawn renderers store it.
    void SetLightmapIndex(int index) { m_LightmapIndex = (uint8_t)index; }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    int GetAllDetailsReloads() const { return m_AllDetailsReloads; }
    int GetDirtyDetailsReloads() const { return m_DirtyDetailsReloads; }
    const PatchRenders& GetPatchRenders(int renderMode) const { return m_PatchRenders[renderMode]; }
    Korva::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    float GetWaveTime() const { return m_WaveTime; }
    int GetRenderCount() const { return m_RenderCount; }

    // The patch range a camera at rel (relative to the terrain) sees within the distance, on a
    // terrain of pc patches a side: [begin, end] along x and z, empty when begin > end.
    struct PatchRange
    {
        int xBegin, xEnd, zBegin, zEnd;
    };
    static PatchRange ComputePatchRange(const Vector3f& rel, const Vector3f& size, int patchCount, float distance);

private:
    Korva::Material* m_Materials[kRenderModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex;
    PatchRenders m_PatchRenders[kRenderModeCount];
    Vector3f m_Position;
    int m_RenderCount = 0;
    float m_WaveTime = 0.0f;
    int m_AllDetailsReloads = 0;
    int m_DirtyDetailsReloads = 0;
};
