// AnimationStateNetworkProvider: enabled flag, weight and time of each state by its position.
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"

// Carries a component's playback state to and from a flat array of records. Record and state are
// paired by list position alone, so both ends need their states in the same order. The calls that
// take a component build its states first, because the state list can still be empty until then.
// One provider object is registered with the animation interface at initialization and deleted at
// cleanup.
int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    animation.BuildAnimationStates();
    return animation.GetAnimationStateCount();
}

void AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count)
{
    animation.BuildAnimationStates();
    // Records beyond the component's states are not written, so the caller must not read them as
    // filled.
    count = std::min(count, animation.GetAnimationStateCount());
    for (int index = 0; index < count; ++index)
    {
        const AnimationState& state = *animation.GetAnimationStates()[(size_t)index];
        states[index].enabled = state.GetEnabled();
        states[index].weight = state.GetWeight();
        states[index].time = (float)state.GetTime();
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count)
{
    animation.BuildAnimationStates();
    count = std::min(count, animation.GetAnimationStateCount());
    for (int index = 0; index < count; ++index)
    {
        AnimationState& state = *animation.GetAnimationStates()[(size_t)index];
        state.SetEnabled(states[index].enabled);
        state.SetWeight(states[index].weight);
        state.SetTime(states[index].time);
    }
}

void InitializeAnimationStateNetworkProvider()
{
    AnimationStateNetworkProvider* provider = KORVA_NEW_AS_ROOT_NO_POP(AnimationStateNetworkProvider, kMemAnimation)();
    set_root_allocation(provider, kMemAnimation, "Animation", "AnimationStateNetworkInterface");
    SetIAnimationStateNetworkProvider(provider);
}

void CleanupAnimationStateNetworkProvider()
{
    // The cast holds only while the registered provider is the one the initializer above created.
    AnimationStateNetworkProvider* provider = static_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider());
    KORVA_DELETE(provider, kMemAnimation);
    SetIAnimationStateNetworkProvider(nullptr);
}
