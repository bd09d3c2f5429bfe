// TreeDatabase: a terrain's trees, prototypes (a prefab and how far it bends) and instances (a
// position normalised over the terrain, width and height scales, colours and the prototype's
// index). Their stored arrays lie in the detail database's record.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class TerrainData;

namespace Korva
{
class GameObject;
}

struct TreePrototype
{
    DECLARE_SERIALIZE(TreePrototype)
    PPtr<Korva::GameObject> prefab;
    float bendFactor = 1.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(prefab);
        TRANSFER(bendFactor);
    }
};

struct TreeInstance
{
    DECLARE_SERIALIZE(TreeInstance)
    // 0 to 1 over the terrain's size on each axis.
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int index = 0;
    // Run time only: not stored.
    float temporaryDistance = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(position);
        TRANSFER(widthScale);
        TRANSFER(heightScale);
        TRANSFER(color);
        TRANSFER(lightmapColor);
        TRANSFER(index);
    }
};

class TreeDatabase
{
public:
    // Tools that only store the arrays make one without an asset.
    TreeDatabase() = default;
    explicit TreeDatabase(TerrainData& owner) : m_SourceData(&owner) {}
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // Makes the run-time prototypes again from the stored ones (the renderer's records come with
    // the tree renderer) and tells the users 8.
    void RefreshPrototypes();

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }

    // Appends a copy standing on the ground (its y replaced by the terrain's height there).
    void AddTree(const TreeInstance& instance);
    // Removes the trees within radius of the relative point (of one prototype, or all with -1);
    // answers how many went.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Puts every tree back on the ground after a height edit.
    void RecalculateTreePositions();
    // Clamps the instances into the terrain and to the prototypes, then tells the users.
    void UpdateTreeInstances();
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }

private:
    float GroundFraction(float x, float z) const;

    TerrainData* m_SourceData = nullptr;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
};
