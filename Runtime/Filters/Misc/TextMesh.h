// TextMesh: the engine class with class ID 102, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class TextMesh : public Korva::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
