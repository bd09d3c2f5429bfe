// OcclusionPortal: the engine class with class ID 41, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class OcclusionPortal : public Korva::Component
{
    REGISTER_DERIVED_CLASS(OcclusionPortal, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
