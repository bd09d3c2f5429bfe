// The internal calls of the script animation classes: so far those of AnimationCurve that make
// its native curve from keys and delete it. No main-thread check: curves are made by script
// constructors on the loading thread and deleted by finalisers.
#include "bindings/Animation/AnimationsBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

#include <algorithm>

namespace
{
// The curve's keys become the array's, sorted by time; keys of equal times are all kept.
void SetKeys(ScriptingObjectWithIntPtrField<AnimationCurve> self, MonoArray* keys)
{
    const size_t count = keys != nullptr ? mono_array_length(keys) : 0;
    AnimationCurve& curve = self.GetReference();
    const KeyframeFloat* first = count > 0 ? reinterpret_cast<const KeyframeFloat*>(mono_array_addr_with_size(keys, sizeof(KeyframeFloat), 0)) : nullptr;
    dynamic_array<KeyframeFloat> sorted(kMemTempAlloc);
    sorted.assign(first, first + count);
    std::sort(sorted.begin(), sorted.end(), [](const KeyframeFloat& a, const KeyframeFloat& b) { return a.time < b.time; });
    curve.Assign(sorted.begin(), sorted.end());
}

void AnimationCurve_CUSTOM_Init(ScriptingObjectWithIntPtrField<AnimationCurve> self, MonoArray* keys)
{
    self.SetPtr(KORVA_NEW(AnimationCurve, kMemNewDelete)());
    if (keys != nullptr)
        SetKeys(self, keys);
}

void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<AnimationCurve> self)
{
    AnimationCurve* curve = self.GetPtr();
    if (curve != nullptr)
        KORVA_DELETE(curve, kMemNewDelete);
}
}

void ExportAnimations()
{
    mono_add_internal_call("KorvaEngine.AnimationCurve::Init", reinterpret_cast<const void*>(&AnimationCurve_CUSTOM_Init));
    mono_add_internal_call("KorvaEngine.AnimationCurve::Cleanup", reinterpret_cast<const void*>(&AnimationCurve_CUSTOM_Cleanup));
}
