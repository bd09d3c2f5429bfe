// SceneSettings's registration and factory.
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Scene.h"

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// The renderer registry lives as long as the class.
void SceneSettings::InitializeClass()
{
    Korva::Scene::InitializeClass();
}

void SceneSettings::CleanupClass()
{
    Korva::Scene::CleanupClass();
}

IMPLEMENT_CLASS(SceneSettings)
IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

IMPLEMENT_REGISTER_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass)
