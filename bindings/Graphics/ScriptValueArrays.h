// Script arrays of plain values (vectors, colours, indices, matrices, bone weights) for the mesh
// and renderer bindings: the storage and length of an array a script passes in, and new arrays
// of a common script class, filled by one bulk copy or by the caller.
#pragma once

#include <cstddef>
#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace ScriptValueArrays
{
inline const CommonScriptingClasses& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

// 0 for a null array.
inline size_t Length(MonoArray* array)
{
    return (size_t)mono_array_length_safe(array);
}

// The first element; null for a null or empty array.
template<class T>
const T* Elements(MonoArray* array)
{
    if (Length(array) == 0)
        return nullptr;
    return reinterpret_cast<const T*>(mono_array_addr_with_size(array, sizeof(T), 0));
}

template<class T>
T* MutableElements(MonoArray* array)
{
    return const_cast<T*>(Elements<T>(array));
}

// Arrays are made in the runtime's running state, as every script object is.
inline MonoArray* New(MonoClass* elementClass, size_t count)
{
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)count); });
}

template<class T>
MonoArray* NewCopy(MonoClass* elementClass, const T* values, size_t count)
{
    MonoArray* array = New(elementClass, count);
    if (array != nullptr && count != 0)
        memcpy(mono_array_addr_with_size(array, sizeof(T), 0), values, sizeof(T) * count);
    return array;
}
}
