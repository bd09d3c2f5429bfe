// LODGroup: the engine class with class ID 205, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class LODGroup : public Korva::Component
{
    REGISTER_DERIVED_CLASS(LODGroup, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    LODGroup(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
