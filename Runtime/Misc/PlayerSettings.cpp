// PlayerSettings's registration, factory and the accessors through which the rest of the
// engine reaches it.
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
// The one player settings manager. It registers itself while it lives, as the manager-context
// slot it occupies would.
PlayerSettings* gPlayerSettings = nullptr;
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UsePlayerLog(true)
{
    gPlayerSettings = this;
}

PlayerSettings::~PlayerSettings()
{
    if (gPlayerSettings == this)
        gPlayerSettings = nullptr;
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

PlayerSettings* GetPlayerSettingsPtr()
{
    return gPlayerSettings;
}

PlayerSettings& GetPlayerSettings()
{
    return *gPlayerSettings;
}

IMPLEMENT_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

IMPLEMENT_REGISTER_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass)
