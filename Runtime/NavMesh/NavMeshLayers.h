// NavMeshLayers: the global manager (class ID 126, slot 15) of the 32 navigation layers, the
// areas every navigation polygon belongs to. Each has a name, the traversal cost the path
// searches price it with, and an edit type only the editor reads. A cost set at run time reaches
// every agent of the crowd at once.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct NavMeshLayerData
{
    DECLARE_SERIALIZE(NavMeshLayerData)

    enum { kEditName = 1, kEditCost = 2 };

    KorvaStr name;
    float cost = 1.0f;
    int32_t editType = 0;

    // A field the edit type does not open to editing is stored as not editable.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & kEditName) != 0 ? kNoTransferFlags : kMetaNotEditable);
        transfer.Transfer(cost, "cost", (editType & kEditCost) != 0 ? kNoTransferFlags : kMetaNotEditable);
        transfer.Transfer(editType, "editType", kMetaHiddenField | kMetaNotEditable);
    }
};

class NavMeshLayers : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kLayerCount = 32, kBuiltinLayerCount = 3 };

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // 0.0 with "Index out of bounds" for a layer of 32 or more.
    float GetLayerCost(unsigned int index) const;
    // Also into the filter of every agent in the crowd; an index of 32 or more changes nothing.
    void SetLayerCost(unsigned int index, float cost);
    // The first layer of exactly that name, -1 when none has it.
    int GetNavMeshLayerFromName(const KorvaStr& name) const;
    // The names that are not empty, in layer order.
    std::vector<KorvaStr> NavMeshLayerNames() const;

    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

private:
    // "Built-in Layer 0" to "Built-in Layer 2", then "User Layer 0" to "User Layer 28".
    static const char* GetLayerFieldName(int index);

    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers& GetNavMeshLayers();
// Null when no layers manager is loaded.
NavMeshLayers* GetNavMeshLayersPtr();

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
        transfer.Transfer(m_Layers[i], GetLayerFieldName(i));
}
