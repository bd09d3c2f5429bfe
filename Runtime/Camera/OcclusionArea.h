// OcclusionArea: the engine class with class ID 192, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class OcclusionArea : public Korva::Component
{
    REGISTER_DERIVED_CLASS(OcclusionArea, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
