// Light culling of one camera's cull: the lights that can reach the view and, per visible node,
// the lights that reach it.
#pragma once

struct CullResults;
struct SceneCullingParameters;

// Runs after the visible nodes are listed; reads their bounds and fills the result's light data.
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
