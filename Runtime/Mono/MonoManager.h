// MonoManager: the engine class with class ID 116, derived from GlobalGameManager; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"

class MonoManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoManager(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
