// NavMeshAgent's registration and factory.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void NavMeshAgent::InitializeClass()
{
}

void NavMeshAgent::CleanupClass()
{
}

IMPLEMENT_CLASS(NavMeshAgent)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

IMPLEMENT_REGISTER_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass)
