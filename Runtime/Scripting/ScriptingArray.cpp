// Script array elements through the runtime's stores, which keep the collector informed.
#include "Runtime/Scripting/ScriptingArray.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Reads compute an element's address from its index and the reference size; writes go through
// mono_array_setref instead. The typed getters and start functions all end in the two
// element-address functions, and both StringVectorToMono overloads share one template that fills a
// new array through the string setter.
const size_t kReferenceSize = 8;

template<class Strings>
ScriptingArrayPtr StringsToArray(const Strings& strings)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* stringClass = manager != nullptr ? manager->GetCommonClasses().string : nullptr;
    // Without a manager or a cached string class, the runtime's own string class serves, so the
    // conversion does not depend on loaded assemblies.
    if (stringClass == nullptr)
        stringClass = mono_get_string_class();
    // Allocating the array, making the strings and storing them all happen inside one running
    // state. An empty list gives an array of length 0, not null.
    return InScriptRunningState([&] {
        MonoArray* array = mono_array_new(mono_domain_get(), stringClass, strings.size());
        for (size_t i = 0; i < strings.size(); ++i)
            SetScriptingArrayStringElementImpl(array, (int)i, scripting_string_new(strings[i]));
        return array;
    });
}
}

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return *GetScriptingArrayObjectElementImpl(array, index);
}

ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return *GetScriptingArrayStringElementImpl(array, index);
}

ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index)
{
    // With references from byte 32, index 3 lies at 32 + 3 * 8 = byte 56. Use the pointer for
    // reading: a plain store through it would bypass the collector's write barrier.
    return static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(array, index, kReferenceSize));
}

ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index)
{
    return static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(array, index, kReferenceSize));
}

ScriptingObjectPtr* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array)
{
    return GetScriptingArrayObjectElementImpl(array, 0);
}

ScriptingStringPtr* GetScriptingArrayStringStartImpl(ScriptingArrayPtr array)
{
    return GetScriptingArrayStringElementImpl(array, 0);
}

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    // The write barrier in this store lets a generational collector find a new object that only an
    // old array refers to.
    mono_array_setref(array, index, value);
}

void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value)
{
    mono_array_setref(array, index, value);
}

namespace Scripting
{
ScriptingArrayPtr StringVectorToMono(const std::vector<KorvaStr>& strings)
{
    return StringsToArray(strings);
}

ScriptingArrayPtr StringVectorToMono(const std::vector<std::string>& strings)
{
    return StringsToArray(strings);
}
}
