// TerrainData (class ID 156): a terrain asset: its heightmap and its trees, prototypes (a prefab
// and how far it bends) and instances (a position normalised over the terrain, width and height
// scales, colours and the prototype's index). It tells the game objects that use it what changed
// through "OnTerrainChanged" with the flags below.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/Heightmap.h"

namespace Korva
{
class GameObject;
}

struct TreePrototype
{
    PPtr<Korva::GameObject> prefab;
    float bendFactor = 0.0f;
};

struct TreeInstance
{
    // 0 to 1 over the terrain's size on each axis.
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int index = 0;
};

class TerrainData : public NamedObject
{
    REGISTER_DERIVED_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The flags of "OnTerrainChanged".
    enum ChangedFlags
    {
        kHeightmap = 1,
        kTreeInstances = 2,
        kDelayedHeightmapUpdate = 4,
        kTreePrototypes = 8,
        kDetailLayers = 16,
        kWillBeDestroyed = 256
    };

    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    static void InitializeClass();
    static void CleanupClass();

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes) { m_TreePrototypes = prototypes; }
    const std::vector<TreeInstance>& GetTreeInstances() const { return m_TreeInstances; }
    void SetTreeInstances(const std::vector<TreeInstance>& instances) { m_TreeInstances = instances; }

private:
    Heightmap m_Heightmap;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
};

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
