// NetworkView: the engine class with class ID 148, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class NetworkView : public Behaviour
{
    REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkView(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
