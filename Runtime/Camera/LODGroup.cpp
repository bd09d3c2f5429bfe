// LODGroup's registration and factory.
#include "Runtime/Camera/LODGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void LODGroup::InitializeClass()
{
}

void LODGroup::CleanupClass()
{
}

IMPLEMENT_CLASS(LODGroup)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

IMPLEMENT_REGISTER_CLASS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass)
