// MonoBehaviour's registration and factory.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MonoBehaviour::InitializeClass()
{
}

void MonoBehaviour::CleanupClass()
{
}

IMPLEMENT_CLASS(MonoBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

IMPLEMENT_REGISTER_CLASS(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass)
