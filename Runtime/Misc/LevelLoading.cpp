// The level bookkeeping record and its keep list.
#include "Runtime/Misc/LevelLoading.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"

namespace
{
LevelLoading* gLoadLevel = nullptr;
}

LevelLoading::LevelLoading()
    : m_LoadedLevel(-1)
    , m_DontDestroyOnLoad(MemLabelId(kMemManagerId))
    , m_LoadedFromAssetBundle(false)
{
}

LevelLoading& GetLevelLoading()
{
    if (gLoadLevel == nullptr)
        gLoadLevel = KORVA_NEW(LevelLoading, kMemManager)();
    return *gLoadLevel;
}

void DontDestroyOnLoad(Object& object)
{
    GetLevelLoading().m_DontDestroyOnLoad.push_back(PPtr<Object>(object.GetInstanceID()));
}
