// Type look-ups through the provider, each answer cached once.
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"

#include "Runtime/Scripting/Backend/IScriptingTypeProvider.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

// Answers type look-ups from two maps, one keyed by namespace and name and one by native type, and
// asks the provider when a key has no entry yet. Both maps are guarded by the same recursive mutex
// and emptied together by InvalidateCache. The look-up by runtime type object goes straight to the
// back end and uses neither the maps nor the lock.
ScriptingTypeRegistry::ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider) {}

ScriptingTypePtr ScriptingTypeRegistry::GetType(const char* namespaze, const char* className)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Null is folded into the empty string, so a null and an empty namespace share one entry and
    // KorvaStr is not built from a null pointer.
    NamespaceAndName key(KorvaStr(namespaze != nullptr ? namespaze : ""), KorvaStr(className != nullptr ? className : ""));
    TypesByName::iterator found = m_TypesByName.find(key);
    if (found != m_TypesByName.end())
        return found->second;
    BackendNativeType nativeType = m_Provider->NativeTypeFor(key.first.c_str(), key.second.c_str());
    ScriptingTypePtr type = nativeType != nullptr ? m_Provider->Provide(nativeType) : nullptr;
    m_TypesByName.insert(std::make_pair(key, type));
    return type;
}

ScriptingTypePtr ScriptingTypeRegistry::GetType(BackendNativeType nativeType)
{
    if (nativeType == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    TypesByNativeType::iterator found = m_TypesByNativeType.find(nativeType);
    if (found != m_TypesByNativeType.end())
        return found->second;
    ScriptingTypePtr type = m_Provider->Provide(nativeType);
    m_TypesByNativeType.insert(std::make_pair(nativeType, type));
    return type;
}

ScriptingTypePtr ScriptingTypeRegistry::GetType(ScriptingObjectPtr systemTypeInstance)
{
    return scripting_class_from_systemtypeinstance(systemTypeInstance);
}

void ScriptingTypeRegistry::InvalidateCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_TypesByName.clear();
    m_TypesByNativeType.clear();
}
