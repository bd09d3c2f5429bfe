// SceneNode: what culling knows of one renderer, kept by the renderer registry (and produced for
// per-frame renderers and terrain trees): the renderer, its layer, its object index in the
// occlusion data and its LOD group bits, and the flags culling and the registry test.
#pragma once

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    // Null in a placeholder node.
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    // -1 for none.
    int32_t occlusionIndex = -1;
    // The renderer's LOD group in the LOD group manager; 0 for none.
    uint32_t lodGroupIndex = 0;
    // Bit i set when the renderer belongs to LOD i of that group; 0 outside any LOD group.
    uint32_t lodIndexMask = 0;
    // The game object handles "OnWillRenderObject".
    bool needsCullCallback = false;
    bool dirtyBounds = false;
    // Its removal waits for the end of the camera; culling skips it meanwhile.
    bool pendingRemoval = false;

    SceneNode() = default;
    SceneNode(BaseRenderer* nodeRenderer, int32_t nodeLayer) : renderer(nodeRenderer), layer(nodeLayer) {}
};
