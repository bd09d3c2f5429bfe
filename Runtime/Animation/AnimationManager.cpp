// AnimationManager: its life with class Animation, the two player-loop slots and the safe pass
// over a list.
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
AnimationManager* gAnimationManager = nullptr;

void LegacyAnimationUpdate()
{
    if (gAnimationManager != nullptr)
        gAnimationManager->Update();
}
} // namespace

void AnimationManager::InitializeClass()
{
    if (gAnimationManager != nullptr)
        return;
    gAnimationManager = KORVA_NEW_AS_ROOT_NO_POP(AnimationManager, kMemAnimation)();
    set_root_allocation(gAnimationManager, kMemAnimation, "Animation", "AnimationManager");
    // The player loop calls the frame slot in every fixed step too; the fixed-step flag of the
    // time manager then picks the fixed list.
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = &LegacyAnimationUpdate;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = &LegacyAnimationUpdate;
    InitializeAnimationStateNetworkProvider();
}

void AnimationManager::CleanupClass()
{
    if (gAnimationManager == nullptr)
        return;
    gAnimationManager->m_FrameList.clear();
    gAnimationManager->m_FixedList.clear();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = nullptr;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = nullptr;
    KORVA_DELETE(gAnimationManager, kMemAnimation);
    CleanupAnimationStateNetworkProvider();
}

void AnimationManager::AddAnimation(Animation& animation, bool fixedStep)
{
    (fixedStep ? m_FixedList : m_FrameList).push_back(animation.GetAnimationManagerNode());
}

void AnimationManager::Update()
{
    TimeManager& timeManager = GetTimeManager();
    const double time = timeManager.GetCurTime();
    AnimationList& list = timeManager.IsUsingFixedTimeStep() ? m_FixedList : m_FrameList;
    AnimationList pending;
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = *pending.front();
        list.push_back(node);
        node.GetData()->UpdateAnimation(time);
    }
}

AnimationManager& GetAnimationManager()
{
    return *gAnimationManager;
}

AnimationManager* GetAnimationManagerPtr()
{
    return gAnimationManager;
}
