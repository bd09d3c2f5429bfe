// Component: the engine class with class ID 2, derived from EditorExtension; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

namespace Korva
{

class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

} // namespace Korva
