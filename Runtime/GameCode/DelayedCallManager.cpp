// DelayedCallManager's registration and factory.
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

IMPLEMENT_REGISTER_CLASS(DelayedCallManager, nullptr, nullptr, nullptr)
