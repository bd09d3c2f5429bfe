// LODGroup: the component (class ID 205) that lists up to eight levels of detail of one object,
// each with the renderers that draw it and the screen-relative height above which it is used.
// While registered it holds an entry of the LOD group manager, which picks the levels to draw
// per camera, and its renderers' scene nodes carry its entry index and their level bits.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Renderer;

class LODGroup : public Korva::Component
{
    REGISTER_DERIVED_CLASS(LODGroup, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct LODRenderer
    {
        PPtr<Renderer> renderer;

        DECLARE_SERIALIZE(LODRenderer)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(renderer);
        }
    };

    struct LOD
    {
        // The object's height on screen as a fraction of the screen height above which this
        // level is drawn.
        float screenRelativeHeight = 0.0f;
        dynamic_array<LODRenderer> renderers;

        LOD() : renderers(MemLabelId(kMemRendererId)) {}

        DECLARE_SERIALIZE(LOD)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(screenRelativeHeight);
            TRANSFER(renderers);
        }
    };

    typedef dynamic_array<LOD> LODArray;

    LODGroup(MemLabelId label, ObjectCreationMode mode);
    ~LODGroup() override;

    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    int GetLODCount() const { return (int)m_LODs.size(); }
    const LOD& GetLOD(int index) const { return m_LODs[(size_t)index]; }
    const LODArray& GetLODs() const { return m_LODs; }
    // Replaces the levels (at most the first eight are kept).
    void SetLODArray(const LODArray& lods);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    bool GetEnabled() const { return m_Enabled; }
    // Re-registers: a disabled group keeps its renderers on the manager's reserved entry, which
    // draws nothing.
    void SetEnabled(bool enabled);

    // The largest absolute component of the transform's lossy world scale (1 without one).
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const { return GetWorldSpaceScale() * m_Size; }
    Vector3f GetWorldReferencePoint() const;

    // The group's manager index, and bit i set for each level i that lists the renderer.
    void GetLODGroupIndexAndMask(const Renderer* renderer, uint32_t* outLODGroupIndex, uint32_t* outLODMask) const;
    void RemoveFromCachedRenderers(Renderer* renderer);

    // -1 not registered, 0 registered while disabled, from 1 the manager entry.
    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    void SetLODGroupManagerIndex(int index) { m_LODGroupManagerIndex = index; }
    // The manager moved the group to another entry.
    void NotifyLODGroupManagerIndexChange(int index);
    void TransformChanged(int changeMask);

    static void InitializeClass();
    static void CleanupClass();

private:
    void Create();
    // Points every renderer its levels list to this group (unless another group has it) and
    // writes the group's index and the level bits into their scene nodes.
    void ClaimRenderers();
    // Lets go of the claimed renderers and clears the LOD fields of their scene nodes.
    void ClearCachedRenderers();
    void Cleanup();
    void RegisterAgainIfRegistered();
    void CutToMaximumLevels();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    LODArray m_LODs;
    int m_LODGroupManagerIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    dynamic_array<Renderer*> m_CachedRenderers;
};

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_LocalReferencePoint);
    TRANSFER(m_Size);
    TRANSFER(m_ScreenRelativeTransitionHeight);
    TRANSFER(m_LODs);
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)1);
    // The manager holds eight levels per group; stored levels past them could never be drawn.
    if (transfer.IsReading())
        CutToMaximumLevels();
}

// Fits the group's reference point and size, in its own space, to the local bounds of every
// renderer its levels list; a group with nothing to bound gets the origin and size 1.
void CalculateLODGroupBoundingBox(LODGroup& group);
