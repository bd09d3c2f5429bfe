// OffMeshLink's registration and factory.
#include "Runtime/NavMesh/OffMeshLink.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(OffMeshLink)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

IMPLEMENT_REGISTER_CLASS(OffMeshLink, nullptr, nullptr, nullptr)
