// MonoBehaviour: the engine class with class ID 114, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The fields of a script instance of that class, after the component's engine fields.
    template<class TransferFunction>
    static void TransferWithInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);
};

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
