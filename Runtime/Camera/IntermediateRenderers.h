// IntermediateRenderers: a list of renderers queued to draw for one frame or one camera, as
// scene nodes with their world bounds, in the form culling walks. The list owns the renderers
// and destroys them when it is cleared.
#pragma once

#include <cstddef>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership; the node has the renderer and layer and no occlusion or LOD data.
    void Add(BaseRenderer* renderer, int layer);
    // Destroys the renderers from the index on and shortens the list to it.
    void Clear(size_t startIndex = 0);

    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    // Entry i bounds node i, in world space.
    dynamic_array<AABB> m_BoundingBoxes;
};
