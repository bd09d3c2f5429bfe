// PlayerSettings and the accessors through which the rest of the engine reaches it.
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The one player settings manager. It registers itself while it lives, as the manager-context
// slot it occupies would.
PlayerSettings* gPlayerSettings = nullptr;
}

PlayerSettings::PlayerSettings()
    : m_UsePlayerLog(true)
{
    gPlayerSettings = this;
}

PlayerSettings::~PlayerSettings()
{
    if (gPlayerSettings == this)
        gPlayerSettings = nullptr;
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return gPlayerSettings;
}

PlayerSettings& GetPlayerSettings()
{
    return *gPlayerSettings;
}
