// NavMeshLayers: the layer table, its defaults, the cost setter that reaches the crowd's agents,
// and the name lookup.
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Indexed by layer, so "User Layer n" is layer n + 3. These are the field names the records are
// stored under; renaming or reordering them changes the stored form.
const char* const kLayerFieldNames[NavMeshLayers::kLayerCount] = {
    "Built-in Layer 0", "Built-in Layer 1", "Built-in Layer 2", "User Layer 0", "User Layer 1", "User Layer 2", "User Layer 3", "User Layer 4",
    "User Layer 5", "User Layer 6", "User Layer 7", "User Layer 8", "User Layer 9", "User Layer 10", "User Layer 11", "User Layer 12",
    "User Layer 13", "User Layer 14", "User Layer 15", "User Layer 16", "User Layer 17", "User Layer 18", "User Layer 19", "User Layer 20",
    "User Layer 21", "User Layer 22", "User Layer 23", "User Layer 24", "User Layer 25", "User Layer 26", "User Layer 27", "User Layer 28",
};
}

// For callers that know the manager is loaded; the pointer variant below is for those that must
// cope without it.
NavMeshLayers& GetNavMeshLayers()
{
    return static_cast<NavMeshLayers&>(GetManagerFromContext(ManagerContext::kNavMeshLayers));
}

NavMeshLayers* GetNavMeshLayersPtr()
{
    return static_cast<NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
}

// Leaves the records at their initial values, cost 1 and edit type 0, until Reset or a load fills
// them.
NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// Does no range check: the index must be 0 to 31, as in the loop of Transfer.
const char* NavMeshLayers::GetLayerFieldName(int index)
{
    return kLayerFieldNames[index];
}

// Writes the costs straight into the table; only SetLayerCost passes a cost on to the agents.
void NavMeshLayers::Reset()
{
    Super::Reset();
    // The user layers keep their names.
    const struct
    {
        const char* name;
        float cost;
        // A sum of kEditName (1) and kEditCost (2): 2 opens the cost alone and 0 opens nothing.
        int32_t editType;
    } builtins[kBuiltinLayerCount] = { { "Default", 1.0f, 2 }, { "Not Walkable", 1.0f, 0 }, { "Jump", 2.0f, 2 } };
    for (int i = 0; i < kBuiltinLayerCount; ++i)
    {
        m_Layers[i].name = builtins[i].name;
        m_Layers[i].cost = builtins[i].cost;
        m_Layers[i].editType = builtins[i].editType;
    }
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = NavMeshLayerData::kEditName | NavMeshLayerData::kEditCost;
    }
}

float NavMeshLayers::GetLayerCost(unsigned int index) const
{
    // A negative index arrives as a very large unsigned number, so this one comparison catches
    // both ends.
    if (index >= (unsigned int)kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

void NavMeshLayers::SetLayerCost(unsigned int index, float cost)
{
    if (index >= (unsigned int)kLayerCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Layers[index].cost = cost;
    // Without a navigation manager the cost is simply kept in the table.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UpdateAllNavMeshAgentCosts((int)index, cost);
}

// Compares case and full length. An empty name finds the first unnamed layer, which is 3 with the
// defaults.
int NavMeshLayers::GetNavMeshLayerFromName(const KorvaStr& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (m_Layers[i].name == name)
            return i;
    }
    return -1;
}

// Positions in the result are not layer indices: with only layers 0 and 7 named, layer 7's name
// comes at position 1.
std::vector<KorvaStr> NavMeshLayers::NavMeshLayerNames() const
{
    std::vector<KorvaStr> names;
    for (const NavMeshLayerData& layer : m_Layers)
    {
        if (!layer.name.empty())
            names.push_back(layer.name);
    }
    return names;
}

IMPLEMENT_CLASS(NavMeshLayers)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

IMPLEMENT_REGISTER_CLASS(NavMeshLayers, nullptr, nullptr, nullptr)
