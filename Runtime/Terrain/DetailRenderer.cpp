// DetailRenderer: the calls the terrain component makes; nothing is drawn yet.
#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/Terrain/TerrainData.h"

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData)
    , m_Position(position)
    , m_LightmapIndex((uint8_t)lightmapIndex)
{
}

void DetailRenderer::Render(Camera*, float, int, float)
{
}
