// PreloadData: the engine class with class ID 150, derived from NamedObject: the stored list of
// objects a level's shared-assets file or a bundle asset loads first.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"

class PreloadData : public NamedObject
{
    REGISTER_DERIVED_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);

    // The collection of unused assets does not follow the list: it keeps nothing alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    dynamic_array<PPtr<Object> > m_Assets;
};

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
