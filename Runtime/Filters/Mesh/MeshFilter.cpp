// MeshFilter's registration and factory.
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MeshFilter::InitializeClass()
{
}

void MeshFilter::CleanupClass()
{
}

IMPLEMENT_CLASS(MeshFilter)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

IMPLEMENT_REGISTER_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, &MeshFilter::CleanupClass)
