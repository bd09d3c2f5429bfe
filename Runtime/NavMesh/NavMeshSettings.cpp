// NavMeshSettings's registration and factory.
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void NavMeshSettings::InitializeClass()
{
}

void NavMeshSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(NavMeshSettings)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

IMPLEMENT_REGISTER_CLASS(NavMeshSettings, &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass)
