// EditorExtension: the class between Object and everything that can appear in a scene or an
// asset file. In the player it stores nothing and adds one query.
#pragma once

#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
    REGISTER_DERIVED_CLASS(EditorExtension, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode);

    // No object of the player is a prefab's source.
    virtual bool IsPrefabParent() const;
};

template<class TransferFunction>
void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
