// Renderer: the abstract engine class with class ID 25, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class Renderer : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Renderer, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
