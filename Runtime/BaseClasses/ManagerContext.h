// The manager context: the 22 fixed slots through which every accessor of the engine reaches its
// singleton managers (slots 0 to 16 hold the global managers, 17 to 21 those of the level), and
// for each slot the class ID expected there (-1 while that class is not registered).
#pragma once

class Object;

class ManagerContext
{
public:
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshLayers = 15,
        kPhysics2DSettings = 16,
        kGlobalManagerCount = 17,
        kSceneSettings = 17,
        kRenderSettings = 18,
        kHaloManager = 19,
        kLightmapSettings = 20,
        kNavMeshSettings = 21,
        kManagerCount = 22
    };

    ManagerContext();

    // Looks the expected class of every slot up by name; a slot whose class is not registered
    // (its module is absent) expects -1 and stays empty.
    void InitializeClasses();

    static const char* GetSlotClassName(int slot);
    static bool IsGlobalSlot(int slot) { return slot >= 0 && slot < kGlobalManagerCount; }

    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];
};

void ManagerContextInitializeClasses();
const ManagerContext& GetManagerContext();

// None of these checks the slot or loads anything.
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
