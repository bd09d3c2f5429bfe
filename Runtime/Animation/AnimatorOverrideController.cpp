// AnimatorOverrideController: the base controller's clips with some replaced, the binding set of
// the effective clips built on request, and the notices it passes on to its own users.
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace KorvaEngine::Animation;

namespace
{
// Receives both messages registered in InitializeClass, a changed base controller and a changed
// clip. The cast holds because the handler is registered for this class ID alone.
void OverrideControllerInvalidated(void* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->OnInvalidate();
}

// The first clip of the list whose object is named name; references that resolve to nothing never match.
PPtr<AnimationClip> FindClip(const AnimationClipVector& clips, const char* name)
{
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = ResolveReference(reference);
        // The comparison is exact and case-sensitive. With two clips of one name, the later one
        // cannot be reached by name.
        if (clip != nullptr && strcmp(clip->GetName(), name) == 0)
            return reference;
    }
    return PPtr<AnimationClip>();
}
}

PPtr<AnimationClip> AnimationClipOverride::GetEffectiveClip() const
{
    // Decided anew at each call, so a pair whose override is unloaded falls back to its original
    // without being edited. The original is returned unchecked and may itself resolve to nothing.
    return ResolveReference(m_OverrideClip) != nullptr ? m_OverrideClip : m_OriginalClip;
}

PPtr<AnimationClip> return_original(const AnimationClipOverride& pair) { return pair.m_OriginalClip; }
PPtr<AnimationClip> return_override(const AnimationClipOverride& pair) { return pair.m_OverrideClip; }
PPtr<AnimationClip> return_effective(const AnimationClipOverride& pair) { return pair.GetEffectiveClip(); }

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Clips(MemLabelId(kMemDynamicArrayId, get_current_allocation_root_header_internal())),
      m_Allocator(label), m_ControllerNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The users are told while the pairs and the set still exist. Leaving the base's user list
    // comes next, so no notice from the base reaches an object being torn down.
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_ControllerNode.Clear();
    // A virtual call in a destructor does not reach a derived override; the qualified name says
    // so. The set has to go before m_Allocator, which it was created with.
    AnimatorOverrideController::ClearAsset();
    m_Clips.clear_dealloc();
}

void AnimatorOverrideController::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kAnimatorOverrideControllerClassID, kDidModifyAnimatorController, &OverrideControllerInvalidated, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kAnimatorOverrideControllerClassID, kDidModifyMotion, &OverrideControllerInvalidated, kMessageParamNone);
}

void AnimatorOverrideController::OnInvalidate()
{
    // The set is dropped before the users hear of it, so one that asks for the bindings during the
    // notice gets a new set, not the stale one. An override controller based on this one handles
    // the notice the same way, which carries it up a chain.
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

// Follows the bases from the given one down. If First uses Second, giving Second the base First
// visits First, then Second, which is this object, and returns true.
bool AnimatorOverrideController::LeadsBackToThis(RuntimeAnimatorController* base) const
{
    // A chain that loops without passing here (bad data) ends the walk as well.
    dynamic_array<const RuntimeAnimatorController*> visited { MemLabelId(kMemTempAllocId) };
    while (base != nullptr)
    {
        if (base == this || std::find(visited.begin(), visited.end(), base) != visited.end())
            return true;
        visited.push_back(base);
        // Only an override controller has a further base; any other kind of controller ends the
        // walk, and the chain is sound.
        AnimatorOverrideController* next = dynamic_cast<AnimatorOverrideController*>(base);
        base = next != nullptr ? ResolveReference(next->m_Controller) : nullptr;
    }
    return false;
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    RuntimeAnimatorController* base = ResolveReference(m_Controller);
    // Checked at every use, because loaded references can form a loop that no setter has seen. The
    // calls forwarded to the base would otherwise recurse without end.
    return base != nullptr && !LeadsBackToThis(base) ? base : nullptr;
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    // Loading fills m_Controller directly, past the check in SetAnimatorController, so the same
    // check is made here and a looping reference is cleared.
    RuntimeAnimatorController* base = ResolveReference(m_Controller);
    if (base != nullptr && LeadsBackToThis(base))
    {
        ErrorStringObject(Format("The AnimatorOverrideController '%s' cannot use '%s' as its controller: its controllers lead back to it.", GetName(), base->GetName()), this);
        m_Controller = PPtr<RuntimeAnimatorController>();
        base = nullptr;
    }
    // Membership in the base's user list is not part of the stored data, so it is set up here
    // after each load.
    if (base != nullptr)
        base->GetObjectUsers().AddUser(m_ControllerNode);
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::SetAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    // Setting the same base again keeps the built set and sends no notice.
    if (controller == m_Controller)
        return;
    RuntimeAnimatorController* base = ResolveReference(controller);
    if (base != nullptr && LeadsBackToThis(base))
    {
        ErrorStringObject(Format("The AnimatorOverrideController '%s' cannot use '%s' as its controller: its controllers lead back to it.", GetName(), base->GetName()), this);
        return;
    }
    // Reached only once the new base is accepted; a refusal above leaves the old base and its link
    // untouched. The pairs survive the change, and those whose originals the new base lacks simply
    // match nothing.
    m_ControllerNode.Clear();
    m_Controller = controller;
    if (base != nullptr)
        base->GetObjectUsers().AddUser(m_ControllerNode);
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

// The state machines are the base's own, not a copy; overrides show only in the clip lists and the
// binding set. Through a chain of override controllers the call runs down to the controller at its
// end.
kinetra::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetAsset() : nullptr;
}

KorvaStr AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : KorvaStr();
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // A build without a loaded base leaves the pointer null, so each later request tries again.
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::BuildAsset()
{
    ClearAsset();
    RuntimeAnimatorController* base = GetBaseController();
    kinetra::animation::ControllerConstant* constant = base != nullptr ? base->GetAsset() : nullptr;
    // Without a loaded base there is nothing to build; the pairs stay for when there is one.
    if (constant == nullptr)
        return;
    RegisterAnimationClips();
    // The clip list keeps the length and order of the base's list, so each effective clip sits in
    // the slot of the clip it replaces.
    m_AnimationSetBindings = CreateAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearAsset()
{
    DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
}

// Compares IDs without resolving the clips. The first pair wins if stored data holds two for one
// original. The result points into m_Clips and is valid only until that array changes.
const AnimationClipOverride* AnimatorOverrideController::FindPair(int originalInstanceID) const
{
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.GetInstanceID() == originalInstanceID)
            return &pair;
    return nullptr;
}

AnimationClipVector AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* base = GetBaseController();
    // When the base is an override controller too, this yields its effective clips: if it replaces
    // A with C, the original to override here is C.
    return base != nullptr ? base->GetAnimationClips() : AnimationClipVector(MemLabelId(kMemAnimationId));
}

PPtr<AnimationClip> AnimatorOverrideController::GetOriginalClip(const char* name) const
{
    return FindClip(GetOriginalClips(), name);
}

// A pair with a null override puts a null reference in its slot. For clips A and B with A paired
// to null, this gives null, B, while GetAnimationClips gives A, B.
AnimationClipVector AnimatorOverrideController::GetOverrideClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* pair = FindPair(clip.GetInstanceID()))
            clip = pair->m_OverrideClip;
    return clips;
}

AnimationClipVector AnimatorOverrideController::GetAnimationClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* pair = FindPair(clip.GetInstanceID()))
            clip = pair->GetEffectiveClip();
    return clips;
}

void AnimatorOverrideController::SetClip(const char* name, PPtr<AnimationClip> overrideClip)
{
    const PPtr<AnimationClip> original = GetOriginalClip(name);
    // A name the base does not play changes nothing and sends no notice.
    if (ResolveReference(original) == nullptr)
        return;
    AnimationClipOverride* pair = const_cast<AnimationClipOverride*>(FindPair(original.GetInstanceID()));
    if (pair == nullptr)
    {
        AnimationClipOverride added;
        added.m_OriginalClip = original;
        m_Clips.push_back(added);
        // Taken after the append, which may move the array.
        pair = &m_Clips.back();
    }
    // A null override is stored as well; the pair stays and the original plays.
    pair->m_OverrideClip = overrideClip;
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip)
{
    AnimationClip* clip = ResolveReference(original);
    // The match goes by name, so a different clip object that shares a base clip's name overrides
    // that base clip.
    if (clip != nullptr)
        SetClip(clip->GetName(), overrideClip);
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(const char* name, bool returnEffective) const
{
    const PPtr<AnimationClip> original = GetOriginalClip(name);
    if (ResolveReference(original) == nullptr)
        return PPtr<AnimationClip>();
    const AnimationClipOverride* pair = FindPair(original.GetInstanceID());
    // No pair means an empty result even when the effective clip is asked for; the original is
    // returned only through a pair whose override does not resolve.
    if (pair == nullptr)
        return PPtr<AnimationClip>();
    return returnEffective ? pair->GetEffectiveClip() : pair->m_OverrideClip;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> original, bool returnEffective) const
{
    AnimationClip* clip = ResolveReference(original);
    return clip != nullptr ? GetClip(clip->GetName(), returnEffective) : PPtr<AnimationClip>();
}

void AnimatorOverrideController::PerformOverrideClipListCleanup()
{
    const AnimationClipVector originals = GetOriginalClips();
    // IDs are collected first because erasing inside the loop over m_Clips would disturb it.
    dynamic_array<int> failed { MemLabelId(kMemDynamicArrayId) };
    for (const AnimationClipOverride& pair : m_Clips)
    {
        AnimationClip* original = ResolveReference(pair.m_OriginalClip);
        // The original is looked up in the base by name, not by ID. Without a base the list is
        // empty, so every pair is dropped.
        const bool keep = original != nullptr && ResolveReference(pair.m_OverrideClip) != nullptr &&
            ResolveReference(FindClip(originals, original->GetName())) != nullptr;
        if (!keep)
            failed.push_back(pair.m_OriginalClip.GetInstanceID());
    }
    for (int instanceID : failed)
    {
        // An ID is listed once for each failing pair and each turn erases one pair, so two failing
        // pairs of the same original both go.
        const AnimationClipOverride* pair = FindPair(instanceID);
        if (pair != nullptr)
            m_Clips.erase(m_Clips.begin() + (pair - m_Clips.begin()));
    }
    if (!failed.empty())
        ClearAsset();
    // Sent even when no pair was dropped.
    NotifyObjectUsers(kDidModifyAnimatorController);
}

IMPLEMENT_CLASS(AnimatorOverrideController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

IMPLEMENT_REGISTER_CLASS(AnimatorOverrideController, &AnimatorOverrideController::InitializeClass, nullptr, &AnimatorOverrideController::CleanupClass)
