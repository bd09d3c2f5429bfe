// Culling with the scene's baked occlusion data: the occlusion kernel of a camera's cull, which
// takes the visible static nodes from the occlusion kit's portal query and tests every other
// group against the query's occlusion buffer, and the occlusion culling of a directional
// light's shadow casters against what the camera's query saw.
#pragma once

struct CullingOutput;
struct SceneCullingParameters;

// Fills the five lists of the output like CullSceneWithoutUmbra, but through the kit. When the
// kit cannot answer, the occlusion flags of the parameters are cleared (the rest of this camera
// render, shadow casters included, culls by the frustum) and the frustum kernel runs instead.
void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output);
// The casters of one directional light: parameters is the shadow code's copy of the camera's
// (the light's planes, its direction), whose cullResults still point to the camera's result;
// output was made for the same node groups. Falls back to the frustum kernel when the kit or
// the lists cannot serve.
void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
