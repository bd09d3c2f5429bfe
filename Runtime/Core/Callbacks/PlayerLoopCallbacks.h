// The player-loop callback table: fifteen slots through which the frame loop calls into the
// animator, physics, 2D physics, navigation and legacy animation code without linking to it.
// A module's manager class fills its slots when the class initialises; empty slots are skipped.
#pragma once

struct PlayerLookCallbacks
{
    typedef void (*Callback)();

    Callback AnimatorFixedUpdateRetargetIKWrite = nullptr;
    Callback AnimatorUpdateRetargetIKWrite = nullptr;
    Callback AnimatorUpdateFKMove = nullptr;
    Callback AnimatorFixedUpdateFKMove = nullptr;
    Callback PhysicsFixedUpdate = nullptr;
    Callback PhysicsUpdate = nullptr;
    Callback PhysicsRefreshWhenPaused = nullptr;
    Callback PhysicsSkinnedClothUpdate = nullptr;
    Callback PhysicsResetInterpolatedTransformPosition = nullptr;
    Callback Physics2DUpdate = nullptr;
    Callback Physics2DFixedUpdate = nullptr;
    Callback Physics2DResetInterpolatedTransformPosition = nullptr;
    Callback NavMeshUpdate = nullptr;
    Callback LegacyFixedAnimationUpdate = nullptr;
    Callback LegacyAnimationUpdate = nullptr;
};

extern PlayerLookCallbacks gPlayerLoopCallbacks;

// Calls the slot when a module filled it.
inline void CallPlayerLoopCallback(PlayerLookCallbacks::Callback callback)
{
    if (callback != nullptr)
        callback();
}
