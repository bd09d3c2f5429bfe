// Light culling: until the active lights are gathered, every visible node has an empty light
// list.
#include "Runtime/Camera/LightCulling.h"

#include "Runtime/Camera/CullResults.h"

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    results.perObjectLightIndices.clear();
    results.perObjectLightOffsets.clear();
    if (parameters.needsPerObjectLights)
        results.perObjectLightOffsets.resize_initialized(results.nodes.size() + 1, 0u);
}
