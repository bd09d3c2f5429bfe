// OffMeshLink: the component (class ID 191, derived from Behaviour) that joins two places of the
// navigation mesh that agents cannot walk between. With a link baked into the mesh it only
// switches that link and sets its cost; otherwise it keeps a dynamic link of the mesh between
// its two end transforms, re-made when the mesh changes or (with automatic updates) an end moves.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Transform;

class OffMeshLink : public Behaviour
{
    REGISTER_DERIVED_CLASS(OffMeshLink, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The defaults come from construction.
    void Reset() override {}
    void SmartReset() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    // The navigation manager's calls.
    // The manager has cleared every dynamic link of the mesh: the next update adds this one again.
    void OnNavMeshChanged();
    void OnNavMeshCleanup();
    // Re-makes the dynamic link from the end transforms (switching a baked link off).
    void UpdatePositions();
    // Each frame while the game plays: re-makes the link when an end moved or it has none.
    void UpdateMovedPositions();

    // Whether an agent is crossing the link now.
    bool GetOccupied() const;
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float costOverride);
    bool GetBiDirectional() const { return m_BiDirectional; }
    // Taken over by a dynamic link when it is next made.
    void SetBiDirectional(bool biDirectional) { m_BiDirectional = biDirectional; }
    uint32_t GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(uint32_t layer);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool autoUpdate) { m_AutoUpdatePositions = autoUpdate; }
    Transform* GetStartTransform() const;
    void SetStartTransform(Transform* transform);
    Transform* GetEndTransform() const;
    void SetEndTransform(Transform* transform);

    // The baked link's polygon, 0 for none.
    uint32_t GetBakedPolyRef() const { return m_DtPolyRef; }
    void SetBakedPolyRef(uint32_t polyRef) { m_DtPolyRef = polyRef; }
    // The dynamic link's reference, 0 for none.
    uint32_t GetDynamicPolyRef() const { return m_DynamicPolyRef; }

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

private:
    void EnableDynamic();
    void CheckDynamicPositions();
    void RemoveDynamic();
    void Register();
    void Unregister();

    uint32_t m_NavMeshLayer;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_DtPolyRef;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
    bool m_AutoUpdatePositions;

    bool m_PositionsDirty;
    uint32_t m_DynamicPolyRef;
    // Position in the navigation manager's list, -1 while not registered.
    int m_ManagerIndex;
};

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_NavMeshLayer);
    TRANSFER(m_Start);
    TRANSFER(m_End);
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kMetaHiddenField);
    TRANSFER(m_CostOverride);
    transfer.Align();
    TRANSFER(m_BiDirectional);
    TRANSFER(m_Activated);
    TRANSFER(m_AutoUpdatePositions);
}
