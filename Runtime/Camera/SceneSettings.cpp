// SceneSettings's registration and factory.
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void SceneSettings::InitializeClass()
{
}

void SceneSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(SceneSettings)
IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

IMPLEMENT_REGISTER_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass)
