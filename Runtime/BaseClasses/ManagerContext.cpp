// The single manager context and its slot table.
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
// The class names by slot; stored files and the registry identify managers by these.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
    "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings",
    "NavMeshSettings"
};

// The free functions below all work on this one instance. It holds plain pointers and deletes
// nothing, so a manager has to be taken out of its slots when it is destroyed.
ManagerContext gContext;
}

ManagerContext::ManagerContext()
{
    for (int i = 0; i < kManagerCount; ++i)
    {
        m_Managers[i] = nullptr;
        m_ManagerClassIDs[i] = -1;
    }
}

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    // Classes have to be registered before this runs, because the IDs are looked up here and not
    // again on access.
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    if (slot < 0 || slot >= kManagerCount)
        return "";
    return kSlotClassNames[slot];
}

void ManagerContextInitializeClasses()
{
    gContext.InitializeClasses();
}

const ManagerContext& GetManagerContext()
{
    return gContext;
}

Object& GetManagerFromContext(int slot)
{
    // The slot must be in range and filled, since an empty one would be dereferenced as null.
    return *gContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return gContext.m_Managers[slot];
}

Object* GetGameManagerIfExists(int slot)
{
    return gContext.m_Managers[slot];
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    // Replaces the pointer without releasing the former manager or comparing the new one's class
    // with m_ManagerClassIDs.
    gContext.m_Managers[slot] = manager;
}
