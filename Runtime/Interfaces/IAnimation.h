// IAnimation and IAnimationStateNetworkProvider: what the core asks of the animation module,
// installed by the animator's and the legacy animation's class initialize.
#pragma once

#include <cstddef>
#include <cstdint>

// Declares two abstract interfaces that let engine code call animation code without including its
// headers. One covers skeleton poses and skinning matrices, the other the reading and writing of
// animation state for networking. Each has its own global getter and setter pair, so the two are
// installed independently.
class Matrix4x4f;
class Animation;
struct AnimationStateForNetwork;
namespace Korva
{
class Component;
}

class IAnimation
{
public:
    // A function type, not a pointer type, which is why the getter below returns it with a star.
    typedef bool CalculateAnimatorSkinMatricesFunc(void* userData);

    virtual const void* GetGlobalSpaceSkeletonPose(const Korva::Component& component) = 0;
    virtual bool CalculateWorldSpaceMatricesMainThread(Korva::Component& component, const uint16_t* boneIndices, size_t count, Matrix4x4f* matrices) = 0;
    virtual CalculateAnimatorSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() = 0;
    virtual bool PathHashesToIndices(Korva::Component& component, const uint32_t* pathHashes, size_t count, uint16_t* indices) = 0;
};

class IAnimationStateNetworkProvider
{
public:
    // Gives the size for the array passed to GetNetworkAnimationState, which receives only a raw
    // pointer and a count.
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    virtual void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) = 0;
    virtual void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) = 0;
};

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
