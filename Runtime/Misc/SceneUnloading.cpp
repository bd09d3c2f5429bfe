// Scene teardown: destroying the current scene's game objects (roots first, which take their
// children along) and level managers, the objects of one file, and everything at shutdown.
#include "Runtime/Misc/SceneUnloading.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gUnloadSceneProfile("UnloadScene", kProfilerLoading);
ProfilerInformation gCollectGameObjectsProfile("CollectGameObjects", kProfilerLoading);

bool IsDontSave(const Object& object)
{
    return (object.GetHideFlags() & kDontSaveHideFlag) != 0;
}

// The IDs of the registered objects that pass the test, taken before anything is destroyed.
template<class Predicate>
void CollectObjects(dynamic_array<int>& instanceIDs, Predicate predicate)
{
    for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end(); ++it)
    {
        if (it->second != nullptr && predicate(*it->second))
            instanceIDs.push_back(it->first);
    }
}

void DestroyHighLevelWhileAlive(const dynamic_array<int>& instanceIDs)
{
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            DestroyObjectHighLevel(object, true);
    }
}

// Deletes without messages; the caller holds the object-creation lock.
void DeleteWhileAlive(const dynamic_array<int>& instanceIDs)
{
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            delete_object_internal(object);
    }
}
}

void CollectSceneGameObjects(dynamic_array<int>& instanceIDs)
{
    PROFILER_AUTO(gCollectGameObjectsProfile, nullptr);
    CollectObjects(instanceIDs, [](const Object& object) {
        return object.GetClassID() == kGameObjectClassID && !object.IsPersistent() && !IsDontSave(object);
    });
}

void UnloadGameScene()
{
    PROFILER_AUTO(gUnloadSceneProfile, nullptr);
    const double start = GetTimeSinceStartup();

    dynamic_array<int> gameObjects(kMemTempAlloc);
    CollectSceneGameObjects(gameObjects);
    for (int instanceID : gameObjects)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::IDToPointerNoThreadCheck(instanceID));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->GetComponentT<Transform>();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject, true);
    }
    DestroyHighLevelWhileAlive(gameObjects);

    dynamic_array<int, alignof(int)> managers(kMemTempAlloc);
    CollectLevelGameManagers(managers);
    for (int instanceID : managers)
    {
        if (Object* manager = Object::IDToPointerNoThreadCheck(instanceID))
            DestroySingleObject(manager);
    }

    GlobalCallbacks::Get().didUnloadScene.Invoke();
    printf_console("UnloadTime: %f ms\n", (GetTimeSinceStartup() - start) * 1000.0);
}

void DestroyAllAtPath(const KorvaStr& path)
{
    PersistentManager& persistentManager = GetPersistentManager();
    InstanceIDSet loaded;
    persistentManager.GetLoadedInstanceIDsAtPath(path, loaded);
    LockObjectCreation();
    for (int instanceID : loaded)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            delete_object_internal(object);
    }
    UnlockObjectCreation();
    persistentManager.RemoveObjectsFromPath(path);
}

void CleanupAllObjects()
{
    dynamic_array<int> ids(kMemTempAlloc);
    CollectObjects(ids, [](const Object& object) {
        return object.GetClassID() == kGameObjectClassID && !object.IsPersistent() && !IsDontSave(object);
    });
    DestroyHighLevelWhileAlive(ids);
    ids.clear();
    CollectObjects(ids, [](const Object& object) { return object.GetClassID() == kGameObjectClassID && !object.IsPersistent(); });
    DestroyHighLevelWhileAlive(ids);

    LockObjectCreation();
    ids.clear();
    CollectObjects(ids, [](const Object& object) { return !IsDerivedFrom(object.GetClassID(), kGameManagerClassID) && !IsDontSave(object); });
    DeleteWhileAlive(ids);
    ids.clear();
    CollectObjects(ids, [](const Object& object) { return !IsDerivedFrom(object.GetClassID(), kGameManagerClassID); });
    DeleteWhileAlive(ids);

    PersistentManager* persistentManager = GetPersistentManagerPtr();
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        if (persistentManager != nullptr)
            persistentManager->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        SetManagerPtrInContext(slot, nullptr);
        delete_object_internal(manager);
    }
    ids.clear();
    CollectObjects(ids, [](const Object&) { return true; });
    // The player settings of slot 0 go with the rest; the slot must not point at freed memory.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DeleteWhileAlive(ids);
    FinishAllCaptureScreenshot();
    PlayerCleanupReproduction();
    UnlockObjectCreation();
    CleanupBatchDelete();
}
