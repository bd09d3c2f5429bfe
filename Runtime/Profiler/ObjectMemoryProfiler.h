// The object memory snapshot that the profiler asks for: every live object with its size, the
// reason it is loaded and the objects it refers to, the named allocation roots and three
// whole-process figures, as one array of 32-bit words.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class Object;

enum LoadedObjectReason
{
    kLoadedAsSceneObject = 0,
    kLoadedAsBuiltinResource = 1,
    kLoadedAsHiddenObject = 2,
    kLoadedAsCreatedObjectWithWrapper = 6,
    kLoadedAsCreatedObject = 5,
    kLoadedAsAssetWithoutWrapper = 8,
    kLoadedAsAssetWithWrapper = 9,
    kLoadedAsNotAnObject = 10
};

namespace ObjectMemoryProfiler
{
// Appends the snapshot; main thread only.
void TakeMemorySnapshot(dynamic_array<int>& out);
}

int GetLoadedObjectReason(Object* object);
