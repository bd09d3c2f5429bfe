// The player's level bookkeeping: the last loaded level, the objects kept alive across the next
// scene unload, and the names of scenes brought by asset bundles.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"

class Object;

struct LevelLoading
{
    LevelLoading();

    // -1 before the first level and for a scene from an asset bundle.
    int m_LoadedLevel;
    dynamic_array<PPtr<Object> > m_DontDestroyOnLoad;
    bool m_LoadedFromAssetBundle;
    KorvaStr m_LoadedLevelName;
    KorvaStr m_PendingLevelName;
};

// Made on first use, on the main thread.
LevelLoading& GetLevelLoading();

// The object survives the next replacing level load, with everything it references.
void DontDestroyOnLoad(Object& object);
