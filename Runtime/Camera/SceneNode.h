// SceneNode: one renderer as culling sees it (its layer, occlusion object, LOD membership and
// flags), and SceneHandle, a renderer's index in the renderer registry. The registry, the
// per-frame renderer lists and the terrain's tree lists all hand culling arrays of nodes.
#pragma once

#include <cstdint>

class BaseRenderer;

// -1 while the renderer is not registered.
typedef int32_t SceneHandle;
const SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    SceneNode() = default;
    SceneNode(BaseRenderer* nodeRenderer, int nodeLayer) : renderer(nodeRenderer), layer(nodeLayer) {}

    // Null in a placeholder node.
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    // -1 when the occlusion data does not know the renderer.
    int32_t occlusionIndex = -1;
    // 0 when the renderer belongs to no LOD group.
    uint32_t lodGroupIndex = 0;
    // Bit i: the renderer belongs to LOD i of its group.
    uint32_t lodIndexMask = 0;
    // The game object handles "OnWillRenderObject".
    bool needsCullCallback = false;
    // Queued for a bounds refresh.
    bool dirtyBounds = false;
    // Its removal waits until no game code runs from culling; culling skips it meanwhile.
    bool pendingRemoval = false;
};
