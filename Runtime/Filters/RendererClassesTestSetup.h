// Test support for drawing renderers on a device: the object model and the engine's classes
// started as the player starts them, with the path-name persistent manager and the renderers'
// class set up, and all of it stopped again, the renderers' shared identity Transform first.
#pragma once

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"

inline void StartRendererClassesForTest()
{
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    StartEngineClasses();
    InitPathNamePersistentManager();
    Renderer::PostInitializeClass();
}

// The identity Transform that renderers without one of their own share, and its game object.
inline void DestroyIdentityTransformForTest()
{
    if (Transform* identity = GetIdentityTransform())
    {
        Korva::GameObject* owner = identity->GetGameObjectPtr();
        DestroySingleObject(identity);
        DestroySingleObject(owner);
    }
}

inline void StopRendererClassesForTest()
{
    DestroyIdentityTransformForTest();
    Object::CleanupAllClasses();
    CleanupPersistentManager();
}
