// The script runtime's liveness report: which engine objects the script heap reaches from static
// fields or from one script object. Written over the public embedding API; it reports nothing
// yet, so script statics keep no asset alive and callers also follow serialized references.
#pragma once

#include <mono/metadata/object.h>

struct MonoLivenessState;
typedef void (*MonoLivenessCallback)(MonoObject** objects, int count, void* userData);

extern "C"
{
MonoLivenessState* mono_korva_liveness_calculation_begin(MonoClass* filter, int maximumCount, MonoLivenessCallback callback, void* userData);
void mono_korva_liveness_calculation_from_statics(MonoLivenessState* state);
void mono_korva_liveness_calculation_from_root(MonoObject* root, MonoLivenessState* state);
void mono_korva_liveness_calculation_end(MonoLivenessState* state);
}
