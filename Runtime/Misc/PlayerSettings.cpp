// PlayerSettings's registration and factory.
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void PlayerSettings::InitializeClass()
{
}

void PlayerSettings::PostInitializeClass()
{
}

void PlayerSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

IMPLEMENT_REGISTER_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass)
