// TreeRenderer: the calls the terrain component makes; none draws anything yet.
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Terrain/TreeDatabase.h"

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_Database(&database)
    , m_Position(position)
    , m_LightmapIndex(lightmapIndex)
{
}

void TreeRenderer::ReloadTrees()
{
}

void TreeRenderer::InjectTree(const TreeInstance&)
{
}

void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
}

void TreeRenderer::Render(Camera&, const dynamic_array<Light*>&, float, float, float, int, int)
{
}

void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>&, dynamic_array<AABB>&) const
{
}
