// The script runtime's liveness report: which engine objects (objects of the filter class) the
// script heap reaches from static fields or from one script object, through any field, array,
// collection or value type. Written over the public embedding API; each object is reported
// once per calculation, at most the maximum count of them.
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
