// AnimatorManager: the animators to evaluate, in a frame list and a fixed-step list (those that
// animate physics), and the four player-loop passes over them: forward kinematics and root
// motion, then retargeting, IK and writing, for each list.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

#include <cstdint>

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager() = default;

    static void InitializeClass();
    static void CleanupClass();

    virtual void FixedUpdateFKMove();
    virtual void FixedUpdateRetargetIKWrite();
    virtual void UpdateFKMove();
    virtual void UpdateRetargetIKWrite();

    // Appends an enabled, active animator with a controller to the list its animate-physics flag
    // picks; refuses any other. The caller adds only an animator that is in neither list.
    void AddAnimator(Animator& animator);
    // Out of every list it is in: the last animator takes its slot.
    void RemoveAnimator(Animator& animator);

    // Moves on at every RemoveAnimator: while it stays, every listed animator is still listed.
    uint32_t GetRemoveCount() const { return m_RemoveCount; }

    const dynamic_array<Animator*>& GetAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedAnimators() const { return m_FixedAnimators; }

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
    uint32_t m_RemoveCount = 0;
};

AnimatorManager& GetAnimatorManager();
AnimatorManager* GetAnimatorManagerPtr();
