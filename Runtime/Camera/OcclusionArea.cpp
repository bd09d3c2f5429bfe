// OcclusionArea's registration and factory.
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void OcclusionArea::InitializeClass()
{
}

void OcclusionArea::CleanupClass()
{
}

IMPLEMENT_CLASS(OcclusionArea)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

IMPLEMENT_REGISTER_CLASS(OcclusionArea, &OcclusionArea::InitializeClass, nullptr, &OcclusionArea::CleanupClass)
