// Test support for drawing renderers on a device: the object model and the engine's classes
// started as the player starts them, with the path-name persistent manager and the renderers'
// class set up, and all of it stopped again, the renderers' shared identity Transform first.
#pragma once

#include <vector>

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

// Objects a test makes, destroyed in the reverse order of their making.
class MadeObjectsForTest
{
public:
    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Made.push_back(object);
        return object;
    }

    // A named game object with a reset Transform at the local position, both made here.
    Transform* MakeTransformed(const char* name, const Vector3f& position)
    {
        Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        return transform;
    }

    void DestroyAll()
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        m_Made.clear();
    }

private:
    std::vector<Object*> m_Made;
};
