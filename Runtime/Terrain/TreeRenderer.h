// TreeRenderer: draws one terrain's trees for one camera, meshes near it and billboards beyond.
// This holds what the terrain component calls on it; the trees themselves are not drawn yet, so
// it queues nothing and hands culling no scene nodes.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Light;
class TreeDatabase;
struct SceneNode;
struct TreeInstance;

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void ReloadTrees();
    void InjectTree(const TreeInstance& tree);
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    void Render(Camera& camera, const dynamic_array<Light*>& lights, float billboardDistance, float treeDistance, float crossFadeLength, int maximumMeshTrees, int layer);
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) const;

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    TreeDatabase& GetDatabase() const { return *m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TreeDatabase* m_Database;
    Vector3f m_Position;
    int m_LightmapIndex;
};
