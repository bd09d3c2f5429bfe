// Culling one view of the scene: the frustum kernel (which nodes of each group the view sees, by
// its planes and then by the per-node rules: culling mask, placeholders and pending removals, LOD
// masks and per-layer distances), and the whole cull of a camera around it, which lists the
// visible renderers, tells the registry and the "OnWillRenderObject" receivers, and caches the
// renderers' placements.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class AABB;
struct CullingOutput;
struct CullResults;
struct SceneCullingParameters;
struct SceneNode;

// Fills the five visible lists of the output, each ascending, into lists sized to their groups.
void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
// The per-node rules that follow the plane test.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);

// A camera's cull into the result that holds the parameters: the visible lists, the visible
// nodes group by group, the lights, the registry's visibility, "OnWillRenderObject", and the
// placements as the message's receivers left them. Renderers removed by game code run from
// here are dropped from the result before anything touches them again. The occlusion kernel
// runs when the parameters ask for it; when it falls back it clears their occlusion flags.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
// Sends "OnWillRenderObject" to the renderers of these nodes, in order, with the registry
// blocked. A node that an earlier receiver removed (or destroyed the renderer of) is skipped.
void InvokeOnWillRenderObject(const dynamic_array<const SceneNode*>& nodes);
// Every renderer of the camera's own per-frame list, visible without tests; then the lights.
void CullIntermediateRenderersOnly(const SceneCullingParameters& parameters, CullResults& results);
// Writes each visible renderer's placement into its node, refreshing it first when dirty. The
// result's first nodes are those of its visible lists, group by group; a group with placements
// beside its nodes (the registry's) gives each node its renderer and placement from them, so its
// nodes need hold nothing yet; any other node (and any node past the lists: the camera's own
// per-frame renderers culled without tests) holds its renderer already and takes its placement
// from it.
void CacheTransformInfo(const SceneCullingParameters& parameters, CullResults& results);
