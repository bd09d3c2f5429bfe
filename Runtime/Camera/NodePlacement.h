// NodePlacement: a registered renderer's placement (world matrix, bounds, scale) as the renderer
// registry keeps it beside the renderer's node, so that culling copies the visible nodes'
// renderers and placements out of one array instead of out of each renderer.
#pragma once

#include "Runtime/Filters/BaseRenderer.h"

// Two cache lines, so that a visible node's renderer and placement are fetched with two reads.
struct alignas(64) NodePlacement
{
    TransformInfo info;
    // The node's renderer while info is its placement; null once the renderer's placement has
    // changed since info was written: culling then refreshes the renderer, found through the
    // node, and takes its placement from it.
    BaseRenderer* current = nullptr;
};
static_assert(sizeof(NodePlacement) == 128, "a placement and its renderer fill two cache lines");
