// AnimationManager: the legacy Animation components to update, in a frame list and a fixed-step
// list (those that animate physics), and their update from the player loop's legacy slots.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    typedef List<Animation> AnimationList;

    static void InitializeClass();
    static void CleanupClass();

    // Updates the fixed list inside a fixed step and the frame list otherwise, with the time
    // manager's current time. A component may leave or join a list meanwhile: one removed before
    // its turn is skipped, one added is first updated in the next pass.
    void Update();

    // Moves the component's node to the end of the chosen list.
    void AddAnimation(Animation& animation, bool fixedStep);

    const AnimationList& GetFrameList() const { return m_FrameList; }
    const AnimationList& GetFixedList() const { return m_FixedList; }

private:
    AnimationList m_FrameList;
    AnimationList m_FixedList;
};

AnimationManager& GetAnimationManager();
AnimationManager* GetAnimationManagerPtr();
