// AnimatorManager: its life with class Animator, the four player-loop slots and the lists.
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Set by InitializeClass and deleted by CleanupClass. The player loop calls plain functions, so
// the four forwarders below reach the manager through this pointer and do nothing while it is
// null. Each one leads to a manager method that runs one pass over one of the two lists.
AnimatorManager* gAnimatorManager = nullptr;

void AnimatorFixedUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateRetargetIKWrite();
}

void AnimatorUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateRetargetIKWrite();
}

void AnimatorUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateFKMove();
}

void AnimatorFixedUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateFKMove();
}

// One pass over a list; a zero delta skips it (a NaN one does not).
void RunAnimatorPass(const dynamic_array<Animator*>& animators, float deltaTime, bool fkMove)
{
    if (animators.empty() || deltaTime == 0.0f)
        return;
    // Exactly one of the two flags is true: fkMove selects forward kinematics and root motion, its
    // negation retargeting, IK and writing. The array and its length are read once, before the
    // call.
    Animator::UpdateAvatars(animators.data(), (int)animators.size(), deltaTime, fkMove, !fkMove);
}
} // namespace

AnimatorManager::AnimatorManager()
    : m_Animators(kMemDynamicArray)
    , m_FixedAnimators(kMemDynamicArray)
{
}

void AnimatorManager::InitializeClass()
{
    // A second call keeps the existing manager and its lists.
    if (gAnimatorManager != nullptr)
        return;
    gAnimatorManager = KORVA_NEW_AS_ROOT_NO_POP(AnimatorManager, kMemAnimation)();
    set_root_allocation(gAnimatorManager, kMemAnimation, "Animation", "AnimatorManager");
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = &AnimatorFixedUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = &AnimatorUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = &AnimatorUpdateFKMove;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = &AnimatorFixedUpdateFKMove;
}

void AnimatorManager::CleanupClass()
{
    if (gAnimatorManager == nullptr)
        return;
    // The animators may outlive the manager, so their stored slots are reset while the lists can
    // still be walked.
    for (Animator* animator : gAnimatorManager->m_Animators)
        animator->SetAnimatorManagerIndex(-1);
    for (Animator* animator : gAnimatorManager->m_FixedAnimators)
        animator->SetFixedAnimatorManagerIndex(-1);
    // The slots are emptied before the delete, so the player loop has no way into a manager that
    // is gone.
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = nullptr;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = nullptr;
    KORVA_DELETE(gAnimatorManager, kMemAnimation);
}

void AnimatorManager::FixedUpdateFKMove()
{
    RunAnimatorPass(m_FixedAnimators, GetTimeManager().GetFixedDeltaTime(), true);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    RunAnimatorPass(m_FixedAnimators, GetTimeManager().GetFixedDeltaTime(), false);
}

void AnimatorManager::UpdateFKMove()
{
    // Uses the frame delta where the fixed passes use the fixed step; a frame with a zero delta
    // evaluates nothing in this list.
    RunAnimatorPass(m_Animators, GetTimeManager().GetDeltaTime(), true);
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    RunAnimatorPass(m_Animators, GetTimeManager().GetDeltaTime(), false);
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    const Korva::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() || !animator.IsValid())
        return;
    if (animator.GetAnimatePhysics())
    {
        // The size before the append is the new animator's slot: with three listed it gets index
        // 3. The flag is read only here, so changing it later does not move a listed animator; it
        // has to be removed and added again.
        animator.SetFixedAnimatorManagerIndex((int32_t)m_FixedAnimators.size());
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        animator.SetAnimatorManagerIndex((int32_t)m_Animators.size());
        m_Animators.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Counted even when the animator turns out to be in neither list.
    ++m_RemoveCount;
    const int32_t index = animator.GetAnimatorManagerIndex();
    // The stored index is trusted only if that slot really holds this animator. Both lists are
    // tried whatever the animate-physics flag says now, as it may have changed since the animator
    // was added.
    if (index != -1 && (size_t)index < m_Animators.size() && m_Animators[(size_t)index] == &animator)
    {
        // Removal takes constant time but does not keep order: taking B out of A, B, C, D moves D
        // to slot 1 and leaves A, D, C.
        Animator* last = m_Animators.back();
        m_Animators[(size_t)index] = last;
        last->SetAnimatorManagerIndex(index);
        m_Animators.pop_back();
    }
    // Must follow the swap: when the animator is itself the last one, the swap has just written
    // its old index back.
    animator.SetAnimatorManagerIndex(-1);

    const int32_t fixedIndex = animator.GetFixedAnimatorManagerIndex();
    if (fixedIndex != -1 && (size_t)fixedIndex < m_FixedAnimators.size() && m_FixedAnimators[(size_t)fixedIndex] == &animator)
    {
        Animator* last = m_FixedAnimators.back();
        m_FixedAnimators[(size_t)fixedIndex] = last;
        last->SetFixedAnimatorManagerIndex(fixedIndex);
        m_FixedAnimators.pop_back();
    }
    animator.SetFixedAnimatorManagerIndex(-1);
}

AnimatorManager& GetAnimatorManager()
{
    // Callable only between InitializeClass and CleanupClass; GetAnimatorManagerPtr is the one to
    // use where the manager may not exist yet.
    return *gAnimatorManager;
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return gAnimatorManager;
}
