// GameObject: the engine class with class ID 1, derived from EditorExtension; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

namespace Korva
{

class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    GameObject(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

} // namespace Korva
