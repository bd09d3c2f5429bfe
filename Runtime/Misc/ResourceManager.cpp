// ResourceManager's registration and factory.
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

IMPLEMENT_REGISTER_CLASS(ResourceManager, nullptr, nullptr, nullptr)
