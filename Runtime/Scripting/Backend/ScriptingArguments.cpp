// Filling, trimming and checking an argument list against the method it is passed to.
#include "Runtime/Scripting/Backend/ScriptingArguments.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// Collects the arguments of one script call in parallel arrays indexed by position. Values are
// kept in the list and passed by address, while references are passed as they are; each Add method
// ends in one of two private helpers that store the entry and raise the count. After filling, a
// list may be trimmed to a method's parameter count and then checked against its signature.
ScriptingArguments::ScriptingArguments()
    : m_Count(0)
{
    memset(m_IntArguments, 0, sizeof(m_IntArguments));
    memset(m_Arguments, 0, sizeof(m_Arguments));
    memset(m_ArgumentTypes, 0, sizeof(m_ArgumentTypes));
}

bool ScriptingArguments::HasRoom() const
{
    if (m_Count < kMaxArguments)
        return true;
    ErrorString("A script call takes at most 10 arguments; the argument was not added");
    return false;
}

bool ScriptingArguments::AddValue(int type, int32_t value)
{
    if (!HasRoom())
        return false;
    m_IntArguments[m_Count] = value;
    // The runtime takes value arguments by address. This address lies inside the list itself, so a
    // copied list would still point into the old one, which is why copying is deleted.
    m_Arguments[m_Count] = &m_IntArguments[m_Count];
    m_ArgumentTypes[m_Count] = type;
    ++m_Count;
    return true;
}

bool ScriptingArguments::AddReference(int type, void* reference)
{
    if (!HasRoom())
        return false;
    m_Arguments[m_Count] = reference;
    m_ArgumentTypes[m_Count] = type;
    ++m_Count;
    return true;
}

bool ScriptingArguments::AddBoolean(bool value)
{
    return AddValue(kBoolean, value ? 1 : 0);
}

bool ScriptingArguments::AddInt(int value)
{
    return AddValue(kInt, value);
}

bool ScriptingArguments::AddFloat(float value)
{
    int32_t bits;
    // Keeps the bit pattern instead of converting: 1.0f is stored as 0x3F800000, so the runtime
    // reads a proper float through the slot's address.
    memcpy(&bits, &value, sizeof(bits));
    return AddValue(kFloat, bits);
}

bool ScriptingArguments::AddString(const char* text)
{
    // Room is tested first so that a full list creates no script string; the failed test also ends
    // the expression, so the error is logged once.
    return HasRoom() && AddReference(kString, scripting_string_new(text));
}

bool ScriptingArguments::AddString(const std::string& text)
{
    return HasRoom() && AddReference(kString, scripting_string_new(text));
}

bool ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    return AddReference(kObject, object);
}

bool ScriptingArguments::AddStruct(void* data)
{
    // Only the pointer is kept, so the struct must outlive the call.
    return AddReference(kStruct, data);
}

bool ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    return AddReference(kArray, array);
}

bool ScriptingArguments::AddEnum(int value)
{
    return AddValue(kEnum, value);
}

float ScriptingArguments::GetFloatAt(int index) const
{
    float value;
    memcpy(&value, &m_IntArguments[index], sizeof(value));
    return value;
}

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    const int parameterCount = scripting_method_get_argument_count(method);
    // Three arguments for a one-parameter method become one; too few stay too few. A count of -1,
    // for a null method or unreadable signature, leaves the list alone.
    if (parameterCount >= 0 && m_Count > parameterCount)
        m_Count = parameterCount;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const
{
    if (method == nullptr || scripting_method_get_argument_count(method) != m_Count)
        return false;
    // Not null here: an unreadable signature counts as -1, which m_Count can never equal.
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    for (int i = 0; i < m_Count; ++i)
    {
        // Fetched even for arguments that are not checked, to keep the iterator in step with i.
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        if (m_ArgumentTypes[i] != kObject)
            continue;
        MonoObject* argument = static_cast<MonoObject*>(m_Arguments[i]);
        // A null reference suits every reference parameter.
        if (argument == nullptr)
            continue;
        MonoClass* parameterClass = parameterType != nullptr ? mono_class_from_mono_type(parameterType) : nullptr;
        // The 0 leaves interfaces out of the test, unlike scripting_class_is_subclass_of.
        if (parameterClass == nullptr || mono_class_is_subclass_of(mono_object_get_class(argument), parameterClass, 0) == 0)
            return false;
    }
    return true;
}
