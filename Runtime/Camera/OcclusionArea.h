// OcclusionArea (class ID 192): a box, in its game object's space, in which cameras may be (a
// view volume) or that the baked occlusion data should cover. The baked data already reflects
// it; at run time it only carries its box and answers it in world space.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Korva::Component
{
    REGISTER_DERIVED_CLASS(OcclusionArea, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;

    // The centre as a point through the game object's transform.
    Vector3f GetGlobalCenter() const;
    // Half the size on each axis, scaled by the transform's lossy world scale, never negative.
    Vector3f GetGlobalExtents() const;

    // Scripts read and write the box directly.
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}
