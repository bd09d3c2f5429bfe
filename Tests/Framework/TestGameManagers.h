// Game managers a test makes and puts in their slots of the manager context, as the player's
// start-up does, and takes out of their slots again before it destroys them.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/TimeManager.h"

template<class Manager>
Manager* InstallGameManagerForTest(int slot, int classID)
{
    Manager* manager = static_cast<Manager*>(CreateGameManager(classID));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

inline void RemoveGameManagerForTest(int slot, Object* manager)
{
    SetManagerPtrInContext(slot, nullptr);
    DestroySingleObject(manager);
}

// The time manager in slot 7, stepping fixed updates every fixedStep seconds.
inline TimeManager* InstallTimeManagerForTest(float fixedStep)
{
    TimeManager* time = InstallGameManagerForTest<TimeManager>(ManagerContext::kTimeManager, kTimeManagerClassID);
    time->SetFixedDeltaTime(fixedStep);
    return time;
}
