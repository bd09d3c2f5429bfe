// TerrainInstance: the native side of the script component Terrain. It holds the component's
// drawing settings and terrain data, knows its four neighbouring terrains and owns, per camera
// that draws it, a heightmap, a tree and a detail renderer, made on first use and aged out after
// 100 rendered frames without use. Not an engine object: the script component makes and frees it.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
struct TreeInstance;
namespace Korva
{
class GameObject;
class Material;
}

class TerrainInstance
{
public:
    // The renderers one camera draws this terrain with.
    struct CameraRenderers
    {
        Camera* camera = nullptr;
        TerrainRenderer* terrain = nullptr;
        TreeRenderer* trees = nullptr;
        DetailRenderer* details = nullptr;
        int lastUsedFrame = 0;
    };
    // What m_EditorRenderFlags draws.
    enum RenderFlags
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4
    };

    explicit TerrainInstance(Korva::GameObject* gameObject);
    // Destroys renderers that were not flushed before.
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    // Every live instance, for checking the handles scripts pass back.
    static bool IsLive(const TerrainInstance* instance);

    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    TerrainInstance* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainInstance* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainInstance* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainInstance* GetBottomNeighbor() const { return m_BottomNeighbor; }

    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    // The size is fixed at run time.
    void SetLightmapSize(int) {}
    int GetLightmapSize() const { return m_LightmapSize; }
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    Vector3f GetPosition() const;
    Korva::Material* GetMaterialTemplate() const;
    // Height of the ground under the point above the terrain's own y; 0 without terrain data.
    float SampleHeight(const Vector3f& worldPosition) const;
    void AddTreeInstance(const TreeInstance& tree);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    void ApplyDelayedHeightmapModification();

    void OnTerrainChanged(int flags);
    void FlushDirty();
    // Destroys every camera's renderers.
    void Flush();

    // The current camera's entry, made when missing; null when the camera does not cull the
    // terrain's layer or there is no terrain data.
    CameraRenderers* GetRenderer();
    TerrainRenderer* GetTerrainRendererDontCreate();
    void GarbageCollectRenderers();
    const dynamic_array<CameraRenderers>& GetRenderers() const { return m_Renderers; }

    void OnEnable();
    void OnDisable();
    static void InitializeClass() {}
    static void CleanupClass() {}

    Korva::GameObject* GetGameObject() const { return m_GameObject; }
    int GetLayer() const;
    PPtr<TerrainData> GetTerrainDataPtr() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    TerrainData* GetTerrainData() const;

    PPtr<TerrainData> m_TerrainData;
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Korva::GameObject* m_GameObject;
    float m_HeightmapPixelError = 5.0f;
    int m_HeightmapMaximumLOD = 0;
    float m_BasemapDistance = 1000.0f;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawTreesAndFoliage = true;
    PPtr<Korva::Material> m_MaterialTemplate;
    TerrainInstance* m_LeftNeighbor = nullptr;
    TerrainInstance* m_RightNeighbor = nullptr;
    TerrainInstance* m_BottomNeighbor = nullptr;
    TerrainInstance* m_TopNeighbor = nullptr;
    int m_EditorRenderFlags = kRenderHeightmap | kRenderTrees | kRenderDetails;
    int m_DirtyFlags = 0;

private:
    void DestroyEntry(CameraRenderers& entry);
    bool CullsLayer(const Camera* camera) const;

    dynamic_array<CameraRenderers> m_Renderers;
};
