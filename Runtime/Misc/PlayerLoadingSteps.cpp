// The loading steps of the player. Until the background loader exists, level 0 is read on the
// main thread: its shared assets first, then "mainData", every object registered and woken.
#include "Runtime/Misc/PlayerLoadingSteps.h"

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"

void PlayerLoadFirstLevel()
{
    if (IsFileCreated("sharedassets0.assets"))
        GetPersistentManager().LoadFileCompletely("sharedassets0.assets");
    GetPersistentManager().LoadFileCompletely("mainData");
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

void PlayerUpdatePreloading()
{
}

void PlayerWaitForAllAsyncOperationsToComplete()
{
}

void PlayerStopPreloadManager()
{
}

void PlayerReleasePreloadManager()
{
}

void PlayerCleanupAllObjects()
{
}
