// The forward loop: draws one list of draw records, clearing the camera first when asked. So far
// each object is drawn in list order with the first pass of its subshader.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool clearFirst);
