// Manager loading: which stored object fills which slot, what is created from code when data
// lacks a manager, and what is reported.
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Fills the manager context, one slot per manager class, and tidies up afterwards. At player start
// the settings step runs first, then the global step, which loads or creates each global manager
// and finally rebuilds the slots from the objects that are alive. For a scene, LoadManagers wakes
// the queued managers and picks one per slot, after which RemoveDuplicateGameManagers deletes
// those that hold none. The slots and the registry of live objects are the shared state, and an
// expected class ID of -1 marks a slot whose class is not registered.
PROFILER_INFORMATION(gCollectGameManagersProfile, "CollectGameManagers", 0);

typedef dynamic_array<Object*, alignof(Object*)> ObjectList;

// PlayerSettings, InputManager, BuildSettings, GraphicsSettings, QualitySettings: what the
// player needs before it opens a window.
const int kSettingsSlots[] = { ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings, ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings };

int ExpectedClassID(int slot)
{
    return GetManagerContext().m_ManagerClassIDs[slot];
}

// The first stored manager of the class, loaded from its file; null when there is none.
Object* LoadStoredManager(const ManagerList& managers, int classID)
{
    for (size_t i = 0; i < managers.size(); ++i)
    {
        // The list is stably sorted by class ID, so of several stored managers of one class this
        // takes the one listed first in the file.
        if (managers[i].first == classID)
            return dynamic_instanceID_cast<Object*>(managers[i].second);
    }
    return nullptr;
}

void FindAllGameManagers(ObjectList& managers)
{
    Object::FindObjectsOfType(kGameManagerClassID, &managers, false);
}

bool IsInManagerContext(const Object* object)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (GetManagerPtrFromContext(slot) == object)
            return true;
    }
    return false;
}

// A missing module leaves its slots without a class; only the others can ever be filled.
int CountRegisteredManagerSlots()
{
    int count = 0;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (ExpectedClassID(slot) != -1)
            ++count;
    }
    return count;
}
}

void ExtractGlobalManagers(const KorvaStr& path, ManagerList& managers)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // The lock is held over the whole walk, so the ID list and the lookups made from it see the
    // same table.
    persistentManager.Lock();
    std::vector<int32_t> localIDs;
    persistentManager.GetAllFileIDs(path, localIDs);
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        const int classID = persistentManager.GetClassIDFromPathAndFileID(path, localIDs[i]);
        // A file may also hold level managers or other objects; they are skipped here. Results are
        // appended, so entries already in the caller's list stay and are sorted along with the new
        // ones.
        if (!IsDerivedFrom(classID, kGlobalGameManagerClassID))
            continue;
        const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(path, localIDs[i]);
        managers.push_back(ManagerClassAndInstanceID(classID, instanceID));
    }
    std::stable_sort(managers.begin(), managers.end(), [](const ManagerClassAndInstanceID& a, const ManagerClassAndInstanceID& b) { return a.first < b.first; });
    persistentManager.Unlock();
}

// Stops at the first settings manager that cannot be loaded. Slots handled before it stay filled,
// the failing one is left as set below, and later ones are not touched.
std::string PlayerLoadSettingsAndInput(const KorvaStr& path)
{
    ManagerList managers(kMemTempAlloc);
    ExtractGlobalManagers(path, managers);
    for (int i = 0; i < (int)(sizeof(kSettingsSlots) / sizeof(kSettingsSlots[0])); ++i)
    {
        const int slot = kSettingsSlots[i];
        const int expected = ExpectedClassID(slot);
        // Here an unregistered class counts as a failure, unlike in PlayerLoadGlobalManagers,
        // which skips such a slot.
        Object* manager = expected != -1 ? LoadStoredManager(managers, expected) : nullptr;
        SetManagerPtrInContext(slot, manager);
        // The message gives the slot number and then the position in kSettingsSlots: missing
        // quality settings read as #11 and i=4.
        if (manager == nullptr || !IsDerivedFrom(manager->GetClassID(), expected))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

// Covers all global slots, including the settings slots that the first step filled. A missing
// manager is no error here, because it is created from code.
std::string PlayerLoadGlobalManagers(const KorvaStr& path)
{
    ManagerList managers(kMemTempAlloc);
    ExtractGlobalManagers(path, managers);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int expected = ExpectedClassID(slot);
        if (expected == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        Object* manager = LoadStoredManager(managers, expected);
        if (manager == nullptr)
        {
            manager = CreateGameManager(expected);
            printf_console("Loading manager failed, creating from code %d\n", expected);
        }
        SetManagerPtrInContext(slot, manager);
    }

    // The loop above looks only at stored managers. This pass counts live objects, so it also
    // finds a second manager that was alive before the load.
    const std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    // Reached only when no problem was found. From then on new objects get instance IDs of -10000
    // and below; after a failure the numbering stays where it was.
    GetPersistentManager().DoneLoadingManagers();
    return std::string();
}

std::string ResetManagerContextFromLoaded()
{
    // Listeners run while the slots still hold their old managers; the loop below then clears and
    // refills them.
    GlobalCallbacks::Get().willResetManagerContext.Invoke();

    ObjectList managers(kMemTempAlloc);
    FindAllGameManagers(managers);

    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        SetManagerPtrInContext(slot, nullptr);
        const int expected = ExpectedClassID(slot);
        if (expected == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (size_t i = 0; i < managers.size(); ++i)
        {
            // A manager of a derived class counts as well, whereas LoadManagers asks for the exact
            // class ID.
            if (IsDerivedFrom(managers[i]->GetClassID(), expected))
            {
                found = managers[i];
                ++count;
            }
        }
        // The slot was cleared above, so with no candidate or several it stays null. Two time
        // managers leave their slot empty and add " Too many instances of TimeManager"; a level
        // slot in the same state stays empty without a report.
        if (count == 1)
            SetManagerPtrInContext(slot, found);
        else if (ManagerContext::IsGlobalSlot(slot))
        {
            problems += count > 1 ? " Too many instances of " : " Missing ";
            problems += ManagerContext::GetSlotClassName(slot);
        }
    }
    return problems;
}

// Refills global and level slots alike. Global managers keep their place because they are found
// again among the live objects, and a slot with a registered class but no live manager gets a new
// one from code.
void LoadManagers(AwakeFromLoadQueue& queue)
{
    // The queued managers are awakened before the slots change, then their queue is emptied so
    // that the entries are not left for another pass.
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kManagersQueue, kAwakeLoadedThreaded);
    queue.ClearQueue(AwakeFromLoadQueue::kManagersQueue);

    ObjectList managers(kMemTempAlloc);
    FindAllGameManagers(managers);

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        SetManagerPtrInContext(slot, nullptr);
        const int expected = ExpectedClassID(slot);
        if (expected == -1)
            continue;
        Object* chosen = nullptr;
        int count = 0;
        for (size_t i = 0; i < managers.size(); ++i)
        {
            if (managers[i]->GetClassID() != expected)
                continue;
            ++count;
            // Of several, the one at the lowest address: the choice does not hang on map order.
            if (chosen == nullptr || managers[i] < chosen)
                chosen = managers[i];
        }
        if (count > 1)
        {
            const std::string message = std::string("Multiple managers are loaded of type: ") + ManagerContext::GetSlotClassName(slot);
            ErrorString(message);
        }
        if (chosen == nullptr)
            chosen = CreateGameManager(expected);
        SetManagerPtrInContext(slot, chosen);
    }
}

void CollectLevelGameManagers(dynamic_array<int, alignof(int)>& instanceIDs)
{
    PROFILER_AUTO(gCollectGameManagersProfile, nullptr);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && IsDerivedFrom(manager->GetClassID(), kLevelGameManagerClassID))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // IDs are gathered before anything is deleted, because each deletion changes the slots that
    // the collection walks. Level managers without a slot are not gathered;
    // RemoveDuplicateGameManagers deals with those.
    dynamic_array<int, alignof(int)> instanceIDs(kMemTempAlloc);
    CollectLevelGameManagers(instanceIDs);
    // Managers are neither game objects nor components, so destroying one is making it
    // unpersistent and deleting it; its destructor empties its slot.
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        DestroySingleObject(Object::IDToPointerNoThreadCheck(instanceIDs[i]));
}

// Call this only once the slots are filled: a manager found in no slot is destroyed, so with an
// empty context every live manager would go.
void RemoveDuplicateGameManagers()
{
    ObjectList managers(kMemTempAlloc);
    FindAllGameManagers(managers);
    for (size_t m = 0; m < managers.size(); ++m)
    {
        Object* manager = managers[m];
        if (IsInManagerContext(manager))
            continue;
        // Being persistent is logged twice but does not spare the manager; it is destroyed below
        // all the same.
        if (manager->IsPersistent())
        {
            DebugStringToFile("obj->IsPersistent ()", 0, __FILE__, __LINE__, 0x8011, manager->GetInstanceID());
            DebugStringToFile("PPtr<Object> (managers[m])->IsPersistent ()", 0, __FILE__, __LINE__, 0x8011, manager->GetInstanceID());
        }
        const std::string message = Format("Removing duplicate game manager (%s)!", manager->GetClassName());
        ErrorString(message);
        DestroySingleObject(manager);
    }

    // After the removal each slot with a class should hold exactly one manager, so a lower count
    // means that some slot is still empty.
    if (Object::FindAllDerivedObjects(kGameManagerClassID, nullptr, false) != CountRegisteredManagerSlots())
        ErrorString("Object::FindAllDerivedObjects (ClassID (GameManager), NULL) != ManagerContext::kManagerCount");
}
