// DetailRenderer: draws one terrain's grass and detail meshes for one camera. This holds what the
// terrain component calls on it; no patch is built or drawn yet. It counts the reloads it was
// asked for, which is all a caller can see of it so far.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class TerrainData;

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void ReloadAllDetails() { ++m_AllDetailsReloads; }
    void ReloadDirtyDetails() { ++m_DirtyDetailsReloads; }
    void Render(Camera* camera, float viewDistance, int layer, float detailDensity);

    // Kept as a byte, as the detail patches store it.
    void SetLightmapIndex(int index) { m_LightmapIndex = (uint8_t)index; }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    int GetAllDetailsReloads() const { return m_AllDetailsReloads; }
    int GetDirtyDetailsReloads() const { return m_DirtyDetailsReloads; }

private:
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Position;
    uint8_t m_LightmapIndex;
    int m_AllDetailsReloads = 0;
    int m_DirtyDetailsReloads = 0;
};
