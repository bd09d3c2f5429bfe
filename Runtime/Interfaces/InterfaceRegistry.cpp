// The interface registry: one pointer per module interface, null until its module installs one.
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ITerrainManager.h"

namespace
{
// Constant null initialisers take effect before any constructor of a static object runs, so a
// pointer installed that early is not reset to null afterwards.
IAudio* gAudio = nullptr;
IPhysics* gPhysics = nullptr;
IRaycast* gRaycast = nullptr;
IPhysics2D* gPhysics2D = nullptr;
ITerrainManager* gTerrainManager = nullptr;
IAnimation* gAnimation = nullptr;
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
}

// Each getter hands back the bare pointer, so a caller must be ready for null. A setter overwrites
// the pointer without deleting the old object, which leaves ownership with the installer, and
// passing null uninstalls. Neither atomics nor a lock guard the pointers, so a set must not
// overlap a get on another thread.
IAudio* GetIAudio() { return gAudio; }
void SetIAudio(IAudio* audio) { gAudio = audio; }
IPhysics* GetIPhysics() { return gPhysics; }
void SetIPhysics(IPhysics* physics) { gPhysics = physics; }
IRaycast* GetRaycastInterface() { return gRaycast; }
void SetRaycastInterface(IRaycast* raycast) { gRaycast = raycast; }
IPhysics2D* GetIPhysics2D() { return gPhysics2D; }
void SetIPhysics2D(IPhysics2D* physics) { gPhysics2D = physics; }
ITerrainManager* GetITerrainManager() { return gTerrainManager; }
void SetITerrainManager(ITerrainManager* manager) { gTerrainManager = manager; }
IAnimation* GetAnimationInterface() { return gAnimation; }
void SetAnimationInterface(IAnimation* animation) { gAnimation = animation; }
// Held apart from gAnimation: installing one does not install the other, so test each for null by
// itself.
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return gAnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider) { gAnimationStateNetworkProvider = provider; }
