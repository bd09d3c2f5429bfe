// Invokes as delayed calls whose user data is an owned copy of the method name, freed by the
// call's clean-up when it has run, is cancelled or its behaviour is gone.
#include "Runtime/Mono/DelayedInvoke.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstring>

namespace
{
// Queues calls by method name on the delayed-call manager. InvokeDelayed hands over a heap copy of
// the name together with ForwardInvokeDelayed, and that function pointer is what the query and
// cancel functions use to tell invokes from other delayed calls of the same behaviour.
// ShouldCancelInvoke narrows them to one name, and ForwardInvokeDelayedCleanup frees the copy.
enum { kInvokeMode = DelayedCallManager::kCallAfterFixedStep | DelayedCallManager::kCallAfterFrameUpdate };

void ForwardInvokeDelayed(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // A disabled behaviour still gets the call; a missing method is skipped without a word.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(userData));
}

void ForwardInvokeDelayedCleanup(void* userData)
{
    KORVA_FREE(kMemMono, userData);
}

bool ShouldCancelInvoke(void* callUserData, void* cancelUserData)
{
    return strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(cancelUserData)) == 0;
}
}

bool IsValidInvokeRepeatRate(float repeatRate)
{
    // Zero needs its own test because it fails the second one. 0.000001 and -1 fail both, and so
    // does NaN.
    return repeatRate == 0.0f || repeatRate > 0.00001f;
}

void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float time, float repeatRate)
{
    // Checked before the allocation: a raised script exception leaves the function, and a copy
    // made earlier would never be freed.
    if (!IsValidInvokeRepeatRate(repeatRate))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    // A null name becomes the empty string, so the later strcmp always has text to read.
    const char* text = name != nullptr ? name : "";
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(KORVA_MALLOC(kMemMono, length + 1));
    memcpy(copy, text, length + 1);
    CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(&behaviour), time, copy, repeatRate, &ForwardInvokeDelayedCleanup, kInvokeMode);
}

bool IsInvoking(MonoBehaviour& behaviour)
{
    // Without a matcher an invoke of any name counts.
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return false;
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke, const_cast<char*>(name));
}

void CancelInvoke(MonoBehaviour& behaviour)
{
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke, const_cast<char*>(name));
}
