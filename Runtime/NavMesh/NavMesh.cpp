// NavMesh's registration and factory.
#include "Runtime/NavMesh/NavMesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(NavMesh)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

IMPLEMENT_REGISTER_CLASS(NavMesh, nullptr, nullptr, nullptr)
