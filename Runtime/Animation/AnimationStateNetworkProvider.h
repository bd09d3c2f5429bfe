// AnimationStateNetworkProvider: how the multiplayer state synchronisation reads and writes the
// playback state of a legacy Animation component, one record per state in list order.
#pragma once

#include "Runtime/Interfaces/IAnimation.h"

struct AnimationStateForNetwork
{
    bool enabled;
    float weight;
    float time;
};

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    // Builds the states first.
    int GetNetworkAnimationStateCount(Animation& animation) override;
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) override;
    // A count beyond the component's states (a peer with another layout) is cut to them.
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) override;
};

void InitializeAnimationStateNetworkProvider();
void CleanupAnimationStateNetworkProvider();
