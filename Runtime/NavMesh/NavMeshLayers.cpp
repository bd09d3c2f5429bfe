// NavMeshLayers's registration and factory.
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(NavMeshLayers)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

IMPLEMENT_REGISTER_CLASS(NavMeshLayers, nullptr, nullptr, nullptr)
