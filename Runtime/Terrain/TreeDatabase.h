// TreeDatabase: a terrain's trees, prototypes (a prefab and how far it bends) and instances (a
// position normalised over the terrain, width and height scales, colours and the prototype's
// index). Their stored arrays lie in the detail database's record.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Mesh;
class TerrainData;

namespace Korva
{
class GameObject;
class Material;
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

// A prototype as scripts exchange it: the prefab's script object (null for none), then the bend.
struct MonoTreePrototype
{
    ScriptingObjectPtr prefab;
    float bendFactor;
};

// Script prototype to native: the prefab by the wrapper's native object, else by its instance ID
// when that names a game object; none for null.
void TreePrototypeToCpp(const MonoTreePrototype& source, TreePrototype& dest);
// Native prototype to script: the prefab's wrapper (loaded when needed), null for none.
void TreePrototypeToMono(const TreePrototype& source, MonoTreePrototype& dest);

class TreeDatabase
{
public:
    // The run-time record of one prototype, taken from its prefab: the mesh, private copies of
    // the materials for mesh and billboard drawing, and the tree's size from the mesh bounds.
    // It owns its materials; records are only made in place, never copied.
    struct Prototype
    {
        Prototype() = default;
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        Prototype(Prototype&& other) noexcept;
        ~Prototype();

        // Fills the record from the prefab; a missing prefab, mesh, renderer or material is
        // logged and leaves a record that draws nothing.
        void Set(PPtr<Korva::GameObject> source, float bend, const TerrainData& terrainData);
        // False only when the material's shader has no "BillboardShader" dependency.
        bool SetMaterial(int index, const Korva::Material& material);

        PPtr<Korva::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> halfOverCutoff;
        std::vector<Korva::Material*> materials;
        std::vector<ColorRGBAf> materialColors;
        std::vector<Korva::Material*> imposterMaterials;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB::zero;
        float bendFactor = 0.0f;
    };

    // Tools that only store the arrays make one without an asset.
    TreeDatabase() = default;
    explicit TreeDatabase(TerrainData& owner) : m_SourceData(&owner) {}
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // Replaces the prototypes, pulls the instances into range, then refreshes.
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    // Makes the run-time records again from the stored prototypes and tells the users 8.
    void RefreshPrototypes();
    // Pulls the instances into range and tells the users 2.
    void UpdateTreeInstances();
    // The same pull into range, telling nobody.
    void ValidateTrees();
    // Appends the tree standing on the terrain (the given height is replaced).
    void AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (-1 any) within the radius of the point, both relative
    // to the terrain; the number removed.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Stands every tree on the terrain again.
    void RecalculateTreePositions();
    // Prototypes are removed while editing only.
    void RemoveTreePrototype(int index);

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }

private:
    float HeightFractionAt(float x, float z) const;
    void NotifyUsers(int flag);

    TerrainData* m_SourceData = nullptr;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype> m_Prototypes;
};
