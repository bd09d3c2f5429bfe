// TreeDatabase: the refresh of the prototypes, which the terrain data's wake-up runs, and the
// edits of the instances that the terrain component makes.
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>

#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::RefreshPrototypes()
{
    if (m_SourceData != nullptr)
        m_SourceData->UpdateUsers(TerrainData::kPrototypesChanged);
}

float TreeDatabase::GroundFraction(float x, float z) const
{
    if (m_SourceData == nullptr)
        return 0.0f;
    const Heightmap& heightmap = m_SourceData->GetHeightmap();
    const float terrainHeight = heightmap.GetSize().y;
    return terrainHeight != 0.0f ? heightmap.GetInterpolatedHeight(x, z) / terrainHeight : 0.0f;
}

void TreeDatabase::UpdateTreeInstances()
{
    const int lastPrototype = (int)m_TreePrototypes.size() - 1;
    for (TreeInstance& tree : m_Instances)
    {
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        tree.index = tree.index < 0 ? 0 : std::min(tree.index, lastPrototype);
    }
    if (m_SourceData != nullptr)
        m_SourceData->UpdateUsers(TerrainData::kTreeInstancesChanged);
}

void TreeDatabase::AddTree(const TreeInstance& instance)
{
    m_Instances.push_back(instance);
    TreeInstance& added = m_Instances.back();
    added.position.y = GroundFraction(added.position.x, added.position.z);
    UpdateTreeInstances();
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool outside = dx * dx + dz * dz > radius * radius;
        if (outside || (prototypeIndex != -1 && tree.index != prototypeIndex))
            kept.push_back(tree);
    }
    const int removed = (int)(m_Instances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    UpdateTreeInstances();
    return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundFraction(tree.position.x, tree.position.z);
    UpdateTreeInstances();
}
