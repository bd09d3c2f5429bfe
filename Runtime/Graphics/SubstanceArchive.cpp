// SubstanceArchive's registration and factory.
#include "Runtime/Graphics/SubstanceArchive.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void SubstanceArchive::InitializeClass()
{
}

void SubstanceArchive::PostInitializeClass()
{
}

void SubstanceArchive::CleanupClass()
{
}

IMPLEMENT_CLASS(SubstanceArchive)
IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

IMPLEMENT_REGISTER_CLASS(SubstanceArchive, &SubstanceArchive::InitializeClass, &SubstanceArchive::PostInitializeClass, &SubstanceArchive::CleanupClass)
