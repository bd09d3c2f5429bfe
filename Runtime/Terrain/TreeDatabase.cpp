// TreeDatabase: the refresh of the prototypes, which the terrain data's wake-up runs.
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::RefreshPrototypes()
{
    if (m_SourceData != nullptr)
        m_SourceData->UpdateUsers(TerrainData::kPrototypesChanged);
}
