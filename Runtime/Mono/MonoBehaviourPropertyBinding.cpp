// The enabled-flag binding of script components and its registration as custom binding 24.
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoBehaviour.h"

using namespace KorvaEngine::Animation;

namespace
{
// Lets animation curves read and switch the enabled flag of scripts through one shared binding
// object. GenerateBinding accepts the attribute and BindValue reports its type, after which the
// float calls work on the bound target. The pointer is null until Initialize makes and registers
// the object, and both Initialize and Cleanup test it first.
MonoBehaviourPropertyBinding* s_MonoBehaviourBinding = nullptr;

// Values this close to zero count as off, so that interpolated curves switch cleanly.
const float kEnabledThreshold = 0.001f;

MonoBehaviour* BoundBehaviour(const BoundCurve& bound)
{
    // The cast is unchecked and relies on the binding being registered for kMonoBehaviourClassID.
    return static_cast<MonoBehaviour*>(bound.targetObject);
}
}

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    return BoundBehaviour(bound)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    // The comparison is strict and ignores the sign: 0.001 and 0.0005 switch off, -0.5 switches
    // on.
    BoundBehaviour(bound)->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void MonoBehaviourPropertyBinding::SetPPtrValue(const BoundCurve&, int) const {}

int MonoBehaviourPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding&) const
{
    // An object reference curve is refused even when its attribute name matches.
    return attribute == "m_Enabled" && !pptrCurve;
}

int MonoBehaviourPropertyBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    return kMessageParamBool;
}

void InitializeMonoBehaviourAnimationBindingInterface()
{
    if (s_MonoBehaviourBinding != nullptr)
        return;
    s_MonoBehaviourBinding = KORVA_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(kMonoBehaviourClassID, MonoBehaviourPropertyBinding::kCustomBindingType, s_MonoBehaviourBinding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    if (s_MonoBehaviourBinding == nullptr)
        return;
    // Unregistered before the delete, so that the cache does not keep a pointer to freed memory.
    GenericAnimationBindingCache::UnregisterIfInstalled(MonoBehaviourPropertyBinding::kCustomBindingType, s_MonoBehaviourBinding);
    KORVA_DELETE(s_MonoBehaviourBinding, kMemAnimation);
}
