// What one cull produces: per node group the list of visible node indices. The groups always
// come in this order: the static and dynamic parts of the renderer registry, the scene's and the
// camera's per-frame renderers, and the terrain's trees.
#pragma once

#include <cstdint>

enum CullingNodeGroup
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5
};

struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

struct CullingOutput
{
    // Node indices of each group, within the group.
    IndexList visible[kVisibleListCount];
    // The occlusion kit's visibility record; null without occlusion data.
    void* umbraVisibility = nullptr;
};
