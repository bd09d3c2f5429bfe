// Manager loading from a stored "mainData" and from scenes: which stored object fills which
// slot, managers created from code, the errors for missing or duplicate ones, and the level
// managers' clean-up. The managers are written with the streamed writer; a test persistent
// manager serves their file's object table, and the objects reach the object registry through
// the persistent manager's activation queue, as background-loaded objects do.
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

// Runs the loading functions on data files kept in memory. StoreFile turns managers into bytes,
// PreloadFile turns the bytes into objects waiting for activation, and LoadMainData or
// LoadManagers then puts them into slots. The fixture rebuilds the object registry, the class
// table, the tag data and the persistent manager around each test. The sign of an instance ID
// tells where a manager came from: positive when stored, negative when created from code. A second
// fixture queues fewer classes through the functions declared here, which leaves some slots
// without a class.
void RegisterClass_PlayerSettings();
void RegisterClass_InputManager();
void RegisterClass_TagManager();
void RegisterClass_ScriptMapper();
void RegisterClass_MonoManager();
void RegisterClass_GraphicsSettings();
void RegisterClass_TimeManager();
void RegisterClass_DelayedCallManager();
void RegisterClass_BuildSettings();
void RegisterClass_QualitySettings();
void RegisterClass_ResourceManager();
void RegisterClass_NetworkManager();
void RegisterClass_MasterServerInterface();
void RegisterClass_SceneSettings();
void RegisterClass_RenderSettings();
void RegisterClass_HaloManager();
void RegisterClass_LightmapSettings();

namespace
{
const char* const kMainDataFileName = "mainData";

// A stored object of a data file: its class and its bytes as the streamed writer made them.
struct StoredObject
{
    // StoreFile numbers the objects of a file from 1 in the order they are added, and the lookups
    // below match on this number.
    int32_t localID;
    int classID;
    // Empty for every class but the tag and time managers, since WriteManager writes fields for
    // those two only.
    dynamic_array<uint8_t> bytes;
};

// Serves the object tables of files written in the test; everything else is the real manager.
class StoredFilesPersistentManager : public PathNamePersistentManager
{
public:
    StoredFilesPersistentManager() : PathNamePersistentManager(2) {}

    // An unknown path adds nothing, so ExtractGlobalManagers sees a missing file as one without
    // objects rather than as an error.
    void GetAllFileIDs(const KorvaStr& path, std::vector<int32_t>& localIDs) override
    {
        std::map<KorvaStr, std::vector<StoredObject> >::const_iterator file = files.find(path);
        if (file == files.end())
            return;
        for (const StoredObject& object : file->second)
            localIDs.push_back(object.localID);
    }
    // Gives -1 when either the path or the local ID is unknown.
    int GetClassIDFromPathAndFileID(const KorvaStr& path, int32_t localID) override
    {
        std::map<KorvaStr, std::vector<StoredObject> >::const_iterator file = files.find(path);
        if (file == files.end())
            return -1;
        for (const StoredObject& object : file->second)
        {
            if (object.localID == localID)
                return object.classID;
        }
        return -1;
    }

    // Keyed by path and filled directly by StoreFile. Nothing is written to disk.
    std::map<KorvaStr, std::vector<StoredObject> > files;
};

// Writes a manager the way it is stored: its own fields through its Transfer template.
dynamic_array<uint8_t> WriteManager(Object& manager)
{
    // Transfer is a template on the concrete type, so the class ID picks the cast. ReadManager
    // must list the same classes, or bytes written here would be read back as a failure.
    if (manager.GetClassID() == kTagManagerClassID)
        return WriteToBytes<false>(static_cast<TagManager&>(manager));
    if (manager.GetClassID() == kTimeManagerClassID)
        return WriteToBytes<false>(static_cast<TimeManager&>(manager));
    // The other managers' stored fields belong to their own subsystems; they store none yet.
    return dynamic_array<uint8_t>(kMemTempAlloc);
}

bool ReadManager(Object& manager, dynamic_array<uint8_t>& bytes)
{
    if (manager.GetClassID() == kTagManagerClassID)
        return ReadFromBytes<false>(static_cast<TagManager&>(manager), bytes);
    if (manager.GetClassID() == kTimeManagerClassID)
        return ReadFromBytes<false>(static_cast<TimeManager&>(manager), bytes);
    // For a class without stored fields, success means that there was nothing to read.
    return bytes.empty();
}

// A recording level manager that no slot expects: only duplicate removal deals with it.
class StrayManager : public LevelGameManager
{
public:
    // Must stay a number that no slot expects; otherwise LoadManagers could put the stray into a
    // slot and the removal test would lose its subject.
    enum { kTestClassID = 10 };
    typedef LevelGameManager Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    StrayManager(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    // Keeps the modes in call order, so a test can check both how often the object was awakened
    // and in which mode.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back((int)mode); }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<StrayManager>(label, mode); }
    static void RegisterClass()
    {
        // The base class has to be known before a class can be registered under it, and class
        // callbacks may run in an order that reaches this one first.
        if (Object::ClassIDToRTTI(kLevelGameManagerClassID) == nullptr)
            LevelGameManager::RegisterClass();
        Object::RegisterClass(kTestClassID, kLevelGameManagerClassID, "StrayManager", (int)sizeof(StrayManager), &PRODUCE, false);
    }

    std::vector<int> awakeModes;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

// Shared by all tests in the process, so a test sets it to zero before it counts.
int gWillResetCount = 0;
void CountWillReset() { ++gWillResetCount; }

class ManagerLoading : public testing::Test
{
protected:
    // The order matters. Classes are queued, then registered by InitializeAllClasses, and only
    // then can ManagerContextInitializeClasses work out which class each slot expects. The
    // persistent manager comes last and must be in place before a test stores or loads a file.
    void SetUp() override
    {
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        QueueClasses();
        RegisterInitializeClassCallback(StrayManager::kTestClassID, &StrayManager::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
        ManagerContextInitializeClasses();
        LayerTagManager::StaticInitialize();
        m_Files = KORVA_NEW(StoredFilesPersistentManager, kMemManager)();
        InitPersistentManager(m_Files);
    }
    // Slot holders go first, from the last slot to the first, then whatever else is still alive,
    // such as duplicates or strays. The persistent manager and the tag data are taken down after
    // the objects, so both still exist while destructors run.
    void TearDown() override
    {
        for (int slot = ManagerContext::kManagerCount - 1; slot >= 0; --slot)
            DestroySingleObject(GetManagerPtrFromContext(slot));
        dynamic_array<Object*, alignof(Object*)> rest(kMemTempAlloc);
        Object::FindObjectsOfType(kObjectClassID, &rest, false);
        for (Object* object : rest)
            DestroySingleObject(object);
        CleanupPersistentManager();
        LayerTagManager::StaticDestroy();
    }

    // Called from SetUp and not from a constructor, so the override of a derived fixture is the
    // one that runs.
    virtual void QueueClasses() { RegisterAllClasses(); }

    // A stored file with one manager of each class, in order; the first local ID is 1.
    void StoreFile(const char* path, const std::vector<int>& classIDs)
    {
        // Creates the file on first use; a second call with the same path appends and goes on
        // numbering.
        std::vector<StoredObject>& objects = m_Files->files[path];
        for (int classID : classIDs)
        {
            Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateOnMainThread);
            // A fatal assertion leaves only this helper, not the calling test, which would go on
            // with a shorter file.
            ASSERT_NE(manager, nullptr) << classID;
            // Defaults come first, then the test's own content, and only then the bytes are taken;
            // anything set after WriteManager would not be stored.
            manager->Reset();
            KeepConsoleOnStdout(*manager);
            Configure(*manager);
            // The size is read before the new element is added, so an empty file gives local ID 1
            // and the next object gets 2. The source object is destroyed afterwards, so what
            // loading finds later can only come from the bytes.
            objects.push_back(StoredObject{ (int32_t)objects.size() + 1, classID, WriteManager(*manager) });
            DestroySingleObject(manager);
        }
    }

    // What the loading thread does with a whole file: every stored object produced outside the
    // registry, read, and left in the activation queue for the main thread.
    void PreloadFile(const char* path)
    {
        PersistentManager& manager = GetPersistentManager();
        for (StoredObject& stored : m_Files->files[path])
        {
            const int instanceID = manager.GetInstanceIDFromPathAndFileID(path, stored.localID);
            // The lock spans the creation of the queue entry and its set-up, so the entry is
            // complete before anyone else can take the lock and see it.
            manager.Lock();
            ThreadedAwakeData* entry = manager.CreateThreadActivationQueueEntry(instanceID);
            entry->object = Object::Produce(stored.classID, instanceID, kMemBaseObject, kCreateOnLoadingThread);
            // Marks the object as coming from a file. The tests rely on it: loaded managers must
            // report as persistent, and the duplicate removal logs this state.
            entry->object->SetIsPersistent(true);
            EXPECT_TRUE(ReadManager(*entry->object, stored.bytes));
            // Needed again here, because the object is newly produced and player settings store no
            // bytes that could carry the choice made in StoreFile.
            KeepConsoleOnStdout(*entry->object);
            manager.SetupThreadActivationQueueObject(*entry, nullptr, false);
            manager.Unlock();
        }
    }

    // Player settings that ask for the player log would move the console into a file under the
    // home folder; the stored settings of these tests ask for none.
    static void KeepConsoleOnStdout(Object& manager)
    {
        if (manager.GetClassID() == kPlayerSettingsClassID)
            static_cast<PlayerSettings&>(manager).SetUsePlayerLog(false);
    }

    // Every registered global manager class, optionally without some.
    std::vector<int> GlobalManagerClasses(std::vector<int> without = {})
    {
        std::vector<int> classIDs;
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            if (classID != -1 && std::find(without.begin(), without.end(), classID) == without.end())
                classIDs.push_back(classID);
        }
        return classIDs;
    }

    // Stored content to recognise after loading.
    virtual void Configure(Object& manager)
    {
        (void)manager;
        // Puts one user tag into the stored tag manager. After loading, finding "Stored" shows
        // that the bytes were really read and not just that an object of the right class exists.
        if (manager.GetClassID() == kTagManagerClassID)
            RegisterTag(kFirstUserTag, "Stored");
    }

    // Follows the player's start: the objects are made ready first, then come the settings, then
    // all global managers. An error in the settings step is returned as it is, and the global step
    // does not run.
    std::string LoadMainData()
    {
        PreloadFile(kMainDataFileName);
        std::string problems = PlayerLoadSettingsAndInput(kMainDataFileName);
        if (!problems.empty())
            return problems;
        return PlayerLoadGlobalManagers(kMainDataFileName);
    }

    // Handed to InitPersistentManager in SetUp; the fixture keeps the pointer to reach the file
    // table and does not delete it itself.
    StoredFilesPersistentManager* m_Files = nullptr;
};

// The registry of a player built without its modules: audio, physics, 2D physics, navigation.
class ManagerLoadingWithoutModules : public ManagerLoading
{
protected:
    // The classes left out make their slots expect -1. What remains is 13 global and 4 level
    // manager classes, the 17 managers that the test of this fixture counts.
    void QueueClasses() override
    {
        RegisterClass_PlayerSettings();
        RegisterClass_InputManager();
        RegisterClass_TagManager();
        RegisterClass_ScriptMapper();
        RegisterClass_MonoManager();
        RegisterClass_GraphicsSettings();
        RegisterClass_TimeManager();
        RegisterClass_DelayedCallManager();
        RegisterClass_BuildSettings();
        RegisterClass_QualitySettings();
        RegisterClass_ResourceManager();
        RegisterClass_NetworkManager();
        RegisterClass_MasterServerInterface();
        RegisterClass_SceneSettings();
        RegisterClass_RenderSettings();
        RegisterClass_HaloManager();
        RegisterClass_LightmapSettings();
    }
};
}

TEST_F(ManagerLoading, EverySlotExpectsTheClassOfItsName)
{
    const ManagerContext& context = GetManagerContext();
    // Plain numbers stand here instead of the class constants, so a constant that changed its
    // value would show up. Stored data identifies objects by these numbers.
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kPlayerSettings], 129);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kTagManager], 78);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kTimeManager], 5);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kPhysics2DSettings], 19);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings], 196);
    // Compares the registered name of each expected class with the name of its slot, which catches
    // two slots that have swapped classes.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(Object::ClassIDToString(context.m_ManagerClassIDs[slot]), std::string(ManagerContext::GetSlotClassName(slot))) << slot;
}

TEST_F(ManagerLoading, TheGlobalSlotsFillFromTheStoredManagers)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses());
    // The notice about a manager created from code goes to the console, so standard output is
    // captured around the load; KeepConsoleOnStdout makes sure that it arrives there.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadMainData(), "");
    const std::string console = testing::internal::GetCapturedStdout();
    // Without this check a manager created from code could fill a slot unnoticed.
    EXPECT_EQ(console.find("creating from code"), std::string::npos);

    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetClassID(), GetManagerContext().m_ManagerClassIDs[slot]);
        // Stored objects have positive instance IDs and come from the file.
        EXPECT_GT(manager->GetInstanceID(), 0) << slot;
        EXPECT_TRUE(manager->IsPersistent());
        EXPECT_EQ(GetPersistentManager().GetPathName(manager->GetInstanceID()), kMainDataFileName);
    }
    // The file holds global managers only, so the rebuild at the end of the load finds no
    // candidate for a level slot, and the empty result text above shows that this is not reported.
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr);
    // The tag manager was read: its stored tag is registered again.
    EXPECT_EQ(StringToTag("Stored"), (uint32_t)kFirstUserTag);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager)->GetName(), std::string("TimeManager"));

    // Objects made from now on get the run-time IDs after the managers'.
    GameManager* later = CreateGameManager(kRenderSettingsClassID);
    // Shows that the load reached DoneLoadingManagers, which moves the numbering of new objects
    // down to -10000.
    EXPECT_LE(later->GetInstanceID(), -10000);
    DestroySingleObject(later);
}

TEST_F(ManagerLoading, ASettingsManagerMissingFromTheDataStopsTheFirstStep)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses({ kQualitySettingsClassID }));
    PreloadFile(kMainDataFileName);
    // Slot 11 belongs to the quality settings, and 4 is their place in the list of settings slots,
    // the last of five.
    EXPECT_EQ(PlayerLoadSettingsAndInput(kMainDataFileName), "Could..... not preload global game manager #11   i=4");
    // Graphics settings come just before the quality settings in that list, so their slot was
    // filled before the step gave up.
    EXPECT_NE(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings), nullptr);
}

// The tag manager is not among the settings slots, so the first step passes and the gap is met in
// the global step, which fills it and prints class ID 78.
TEST_F(ManagerLoading, AMissingTagManagerIsCreatedFromCodeAndAnnounced)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses({ kTagManagerClassID }));
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadMainData(), "");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Loading manager failed, creating from code 78\n"), std::string::npos);
    Object* tagManager = GetManagerPtrFromContext(ManagerContext::kTagManager);
    ASSERT_NE(tagManager, nullptr);
    EXPECT_LT(tagManager->GetInstanceID(), 0);
    // Created from code, it registered nothing.
    EXPECT_EQ(StringToTag("Player"), (uint32_t)-1);
}

TEST_F(ManagerLoading, ASecondLiveManagerForAGlobalSlotFailsTheLoadWithoutMovingTheIDs)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses());
    // Made before the load, this manager is not in the file. The loading loop therefore puts the
    // stored time manager into the slot without noticing it, and only the count of live objects
    // finds two.
    GameManager* extra = CreateGameManager(kTimeManagerClassID);
    const int extraID = extra->GetInstanceID();
    gWillResetCount = 0;
    GlobalCallbacks::Get().willResetManagerContext.Register(&CountWillReset);
    const std::string problems = LoadMainData();
    // The callback list is global, so the counter is removed before the checks and cannot stay
    // behind for later tests.
    GlobalCallbacks::Get().willResetManagerContext.Unregister(&CountWillReset);

    // The two spaces are right: one ends the prefix and one begins the problem text.
    EXPECT_EQ(problems, "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
    EXPECT_EQ(gWillResetCount, 1);
    // The slot was filled during the loop and emptied again by the rebuild, which does not choose
    // between two candidates.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager), nullptr);
    // The persistent manager was not told the managers are loaded.
    GameManager* later = CreateGameManager(kRenderSettingsClassID);
    // DoneLoadingManagers was not reached, so new IDs still continue near the extra manager's ID
    // instead of at -10000.
    EXPECT_GT(later->GetInstanceID(), -10000);
    EXPECT_GT(later->GetInstanceID(), extraID - 10);
    DestroySingleObject(later);
}

TEST_F(ManagerLoading, ResettingFromLoadedReportsMissingGlobalsButNeverLevelSlots)
{
    // No manager has been made yet, so each global slot counts none and is named, while level
    // slots count none and stay out of the text.
    const std::string problems = ResetManagerContextFromLoaded();
    EXPECT_NE(problems.find(" Missing PlayerSettings"), std::string::npos);
    EXPECT_NE(problems.find(" Missing Physics2DSettings"), std::string::npos);
    EXPECT_EQ(problems.find("RenderSettings"), std::string::npos);
    EXPECT_EQ(problems.find("NavMeshSettings"), std::string::npos);
}

TEST_F(ManagerLoading, ASceneFillsTheLevelSlotsAndDuplicatesAreReportedAndResolved)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses());
    ASSERT_EQ(LoadMainData(), "");

    // Two render settings give a duplicate for one slot, the stray fits no slot, and the light-map
    // settings are absent, so one scene covers choosing, removing and creating.
    StoreFile("level1", { kRenderSettingsClassID, kRenderSettingsClassID, kSceneSettingsClassID, kHaloManagerClassID, kNavMeshSettingsClassID, StrayManager::kTestClassID });
    PreloadFile("level1");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    std::vector<Object*> renderSettings;
    StrayManager* stray = nullptr;
    for (const StoredObject& stored : m_Files->files["level1"])
    {
        // Looking the object up by ID brings it from the activation queue into the registry, where
        // LoadManagers will search for it.
        Object* object = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID("level1", stored.localID));
        ASSERT_NE(object, nullptr);
        queue.Add(*object);
        if (stored.classID == kRenderSettingsClassID)
            renderSettings.push_back(object);
        if (stored.classID == StrayManager::kTestClassID)
            stray = static_cast<StrayManager*>(object);
    }
    // All six stored objects land in the managers queue, the stray too, since it derives from a
    // level manager.
    ASSERT_EQ(queue.GetItemCount(AwakeFromLoadQueue::kManagersQueue), 6u);
    // Forgets wake-ups recorded before this point, so the check below sees only those made by
    // LoadManagers.
    stray->awakeModes.clear();

    LogCapture log;
    LoadManagers(queue);
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_EQ(queue.GetItemCount(AwakeFromLoadQueue::kManagersQueue), 0u);
    EXPECT_EQ(stray->awakeModes, std::vector<int>{ kAwakeLoadedThreaded });

    // Which of the two has the lower address differs from run to run, so the expected one is
    // worked out here instead of being taken from the file order.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kRenderSettings), std::min(renderSettings[0], renderSettings[1]));
    EXPECT_GT(GetManagerPtrFromContext(ManagerContext::kSceneSettings)->GetInstanceID(), 0);
    // The scene lacks light-map settings: a default one is made.
    Object* lightmapSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    ASSERT_NE(lightmapSettings, nullptr);
    EXPECT_LT(lightmapSettings->GetInstanceID(), 0);
    // LoadManagers goes through the global slots as well; the positive ID shows that the stored
    // tag manager was found again and not replaced by a new one.
    EXPECT_GT(GetManagerPtrFromContext(ManagerContext::kTagManager)->GetInstanceID(), 0);

    // The second render settings and the stray manager hold no slot: they go.
    LogCapture removal;
    RemoveDuplicateGameManagers();
    EXPECT_EQ(removal.Count("Removing duplicate game manager (RenderSettings)!"), 1);
    EXPECT_EQ(removal.Count("Removing duplicate game manager (StrayManager)!"), 1);
    // Both removed objects were marked persistent by PreloadFile, and this text is logged once for
    // each. The second message of each pair has a different wording and is not counted here.
    EXPECT_EQ(removal.Count("obj->IsPersistent ()"), 2);
    EXPECT_EQ(removal.Count("!= ManagerContext::kManagerCount"), 0);
    // In this fixture every slot has a class, so one manager per slot gives exactly the number of
    // slots.
    EXPECT_EQ(Object::FindAllDerivedObjects(kGameManagerClassID, nullptr, false), ManagerContext::kManagerCount);
}

TEST_F(ManagerLoading, DestroyingTheLevelManagersEmptiesOnlyTheLevelSlots)
{
    StoreFile(kMainDataFileName, GlobalManagerClasses());
    ASSERT_EQ(LoadMainData(), "");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The queue is empty and no scene was stored, so the level managers are all created from code
    // here. Collecting and destroying work on them just as on loaded ones.
    LoadManagers(queue);

    dynamic_array<int, alignof(int)> levelManagers(kMemTempAlloc);
    CollectLevelGameManagers(levelManagers);
    // The IDs come in slot order, so the first belongs to the scene settings and the last to the
    // navigation mesh settings.
    ASSERT_EQ(levelManagers.size(), 5u);
    EXPECT_EQ(levelManagers[0], GetManagerPtrFromContext(ManagerContext::kSceneSettings)->GetInstanceID());
    EXPECT_EQ(levelManagers[4], GetManagerPtrFromContext(ManagerContext::kNavMeshSettings)->GetInstanceID());

    Object* timeManager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    DestroyLevelManagers();
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;
    // An emptied slot alone would not prove deletion; the old IDs must no longer lead to an object
    // either.
    for (size_t i = 0; i < levelManagers.size(); ++i)
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(levelManagers[i]), nullptr);
    // The same object is still in its slot, so the time manager was neither destroyed nor
    // replaced.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager), timeManager);
}

TEST_F(ManagerLoadingWithoutModules, TheModulesSlotsStayEmptyAndNoManagerIsMissed)
{
    const int moduleSlots[] = { ManagerContext::kAudioManager, ManagerContext::kPhysicsManager, ManagerContext::kNavMeshLayers, ManagerContext::kPhysics2DSettings, ManagerContext::kNavMeshSettings };
    // This is the precondition of the test: if one of these classes were registered after all, the
    // checks further down would mean nothing.
    for (int slot : moduleSlots)
        EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[slot], -1) << slot;

    StoreFile(kMainDataFileName, GlobalManagerClasses());
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadMainData(), "");
    // A slot without a class is skipped before the fallback is reached, so a module that is left
    // out must not print a notice.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("creating from code"), std::string::npos);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    LoadManagers(queue);
    for (int slot : moduleSlots)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;

    // Only the slots whose classes exist can be filled: 17 managers is the complete set here.
    LogCapture log;
    RemoveDuplicateGameManagers();
    EXPECT_EQ(Object::FindAllDerivedObjects(kGameManagerClassID, nullptr, false), 17);
    // The expected number counts only slots with a class; measured against all slots, a complete
    // set of 17 would be reported as an error.
    EXPECT_EQ(log.Count("!= ManagerContext::kManagerCount"), 0);
}

TEST_F(ManagerLoading, AMainDataThatCannotBeOpenedStopsAtThePlayerSettings)
{
    ManagerList managers(kMemTempAlloc);
    // The path was never stored, so the table lookup yields no IDs and the list stays empty.
    ExtractGlobalManagers("missing/mainData", managers);
    EXPECT_TRUE(managers.empty());
    // Player settings are first in the list and sit in slot 0, so both numbers are 0 and no later
    // settings slot is tried.
    EXPECT_EQ(PlayerLoadSettingsAndInput("missing/mainData"), "Could..... not preload global game manager #0   i=0");
}
