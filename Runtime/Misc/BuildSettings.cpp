// BuildSettings's registration and factory.
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

IMPLEMENT_REGISTER_CLASS(BuildSettings, nullptr, nullptr, nullptr)
