// NodePlacement: a registered renderer's placement (world matrix, bounds, scale) as the renderer
// registry keeps it beside the renderer's node, so that culling copies the placements of the
// visible nodes out of one array instead of out of each renderer.
#pragma once

#include "Runtime/Filters/BaseRenderer.h"

// Two cache lines, so that a visible node's placement is fetched with two reads.
struct alignas(64) NodePlacement
{
    TransformInfo info;
    // The renderer's placement has changed since info was written: culling refreshes the
    // renderer and takes its placement from it.
    bool stale = true;
};
