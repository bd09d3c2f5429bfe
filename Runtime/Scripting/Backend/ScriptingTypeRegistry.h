// Script classes by namespace and name or by native type, cached (misses included) until the
// assemblies are reloaded.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class IScriptingTypeProvider;

class ScriptingTypeRegistry
{
public:
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider);

    ScriptingTypePtr GetType(const char* namespaze, const char* className);
    ScriptingTypePtr GetType(BackendNativeType nativeType);
    // The class of a runtime type object; not cached.
    ScriptingTypePtr GetType(ScriptingObjectPtr systemTypeInstance);
    void InvalidateCache();

private:
    typedef std::pair<KorvaStr, KorvaStr> NamespaceAndName;
    typedef std::map<NamespaceAndName, ScriptingTypePtr, std::less<NamespaceAndName>,
        stl_allocator<std::pair<const NamespaceAndName, ScriptingTypePtr>, kMemScriptManagerId> > TypesByName;
    typedef std::map<BackendNativeType, ScriptingTypePtr, std::less<BackendNativeType>,
        stl_allocator<std::pair<const BackendNativeType, ScriptingTypePtr>, kMemScriptManagerId> > TypesByNativeType;

    TypesByName m_TypesByName;
    TypesByNativeType m_TypesByNativeType;
    IScriptingTypeProvider* m_Provider;
    // The loading thread builds script caches while the main thread looks classes up.
    std::recursive_mutex m_Mutex;
};
