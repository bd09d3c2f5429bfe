// HaloManager's registration and factory.
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

IMPLEMENT_REGISTER_CLASS(HaloManager, nullptr, nullptr, nullptr)
