// TimeManager's registration and factory.
#include "Runtime/Misc/TimeManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

IMPLEMENT_REGISTER_CLASS(TimeManager, nullptr, nullptr, nullptr)
