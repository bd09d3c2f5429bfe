// NavMeshObstacle's registration and factory.
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void NavMeshObstacle::InitializeClass()
{
}

void NavMeshObstacle::CleanupClass()
{
}

IMPLEMENT_CLASS(NavMeshObstacle)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

IMPLEMENT_REGISTER_CLASS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, &NavMeshObstacle::CleanupClass)
