// Behaviour's registration and factory.
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Behaviour::InitializeClass()
{
}

void Behaviour::CleanupClass()
{
}

IMPLEMENT_ABSTRACT_CLASS(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

IMPLEMENT_REGISTER_CLASS(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass)
