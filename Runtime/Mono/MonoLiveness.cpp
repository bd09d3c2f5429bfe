// The liveness report's handle and its calls. The walk of the script heap is not written yet: both
// reports deliver no objects.
#include "Runtime/Mono/MonoLiveness.h"

#include "Runtime/Allocator/MemoryMacros.h"

struct MonoLivenessState
{
    MonoClass* filter;
    int maximumCount;
    MonoLivenessCallback callback;
    void* userData;
};

MonoLivenessState* mono_korva_liveness_calculation_begin(MonoClass* filter, int maximumCount, MonoLivenessCallback callback, void* userData)
{
    MonoLivenessState* state = KORVA_NEW(MonoLivenessState, kMemGarbageCollector)();
    state->filter = filter;
    state->maximumCount = maximumCount;
    state->callback = callback;
    state->userData = userData;
    return state;
}

void mono_korva_liveness_calculation_from_statics(MonoLivenessState*)
{
}

void mono_korva_liveness_calculation_from_root(MonoObject*, MonoLivenessState*)
{
}

void mono_korva_liveness_calculation_end(MonoLivenessState* state)
{
    KORVA_DELETE(state, kMemGarbageCollector);
}
