// The frustum culling kernel: which nodes of each group a view sees, first by the view's planes
// and then by the per-node rules (culling mask, placeholders and pending removals, LOD masks and
// per-layer distances). It writes into index lists sized to their groups and never grows them.
#pragma once

class AABB;
struct CullingOutput;
struct SceneCullingParameters;
struct SceneNode;

// Fills the five visible lists of the output, each ascending.
void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
// The per-node rules that follow the plane test.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
