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

void LODGroup::GetLODGroupIndexAndMask(Renderer*, uint32_t* outGroupIndex, uint32_t* outLODMask)
{
    *outGroupIndex = 0;
    *outLODMask = 0;
}

void LODGroup::RemoveFromCachedRenderers(Renderer*)
{
}

IMPLEMENT_CLASS(LODGroup)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

IMPLEMENT_REGISTER_CLASS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass)
