// MonoManager's registration and factory.
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

IMPLEMENT_REGISTER_CLASS(MonoManager, nullptr, nullptr, nullptr)
