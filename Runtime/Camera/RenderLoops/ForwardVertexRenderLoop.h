// The vertex-lit loop of rendering path 0: every object lit by fixed-function vertex lights and
// its lightmap, no per-pixel lights and no shadows. So far each object's usable passes are drawn
// in list order, without a sort or a state cache.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct ActiveLights;

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, const ActiveLights& activeLights, bool linear, bool clearFirst);
