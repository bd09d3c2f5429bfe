// Registry methods by runtime method, or by class, name and search options, cached until the
// assemblies are reloaded. A miss is remembered for the options it was asked with only.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

class IScriptingMethodFactory;
class ScriptingTypeRegistry;

class ScriptingMethodRegistry
{
public:
    typedef std::vector<ScriptingMethodPtr, stl_allocator<ScriptingMethodPtr, kMemScriptManagerId> > MethodList;
    typedef std::map<KorvaStr, MethodList, std::less<KorvaStr>,
        stl_allocator<std::pair<const KorvaStr, MethodList>, kMemScriptManagerId> > MethodsByName;

    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* typeRegistry);
    ~ScriptingMethodRegistry();
    ScriptingMethodRegistry(const ScriptingMethodRegistry&) = delete;
    ScriptingMethodRegistry& operator=(const ScriptingMethodRegistry&) = delete;

    // Never null for a non-null method.
    ScriptingMethodPtr GetMethod(BackendNativeMethod nativeMethod);
    ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name, int searchOptions = kScriptingMethodAny);
    ScriptingMethodPtr GetMethod(const char* namespaze, const char* className, const char* name, int searchOptions = kScriptingMethodAny);

    // Methods the class declares, then (without option 8) those of its bases, matching the options.
    void AllMethodsIn(ScriptingClassPtr klass, MethodList& result, int searchOptions = kScriptingMethodAny);

    // Releases every registry method once and forgets every answer.
    void InvalidateCache();

    // The methods found so far in the class, by name; null when none was looked up.
    const MethodsByName* FindMethodsByNameFor(ScriptingClassPtr klass);

private:
    typedef std::map<ScriptingClassPtr, MethodsByName, std::less<ScriptingClassPtr>,
        stl_allocator<std::pair<const ScriptingClassPtr, MethodsByName>, kMemScriptManagerId> > MethodsByClass;
    typedef std::map<BackendNativeMethod, ScriptingMethodPtr, std::less<BackendNativeMethod>,
        stl_allocator<std::pair<const BackendNativeMethod, ScriptingMethodPtr>, kMemScriptManagerId> > MethodsByNativeMethod;
    typedef std::tuple<ScriptingClassPtr, KorvaStr, int> MissKey;
    typedef std::set<MissKey, std::less<MissKey>, stl_allocator<MissKey, kMemScriptManagerId> > Misses;

    // True with the answer (possibly null) when the cache decides the look-up.
    bool FindInCache(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions, ScriptingMethodPtr& answer);
    void PlaceInCache(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions, ScriptingMethodPtr answer);
    ScriptingMethodPtr GetMethodLocked(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions);

    MethodsByClass m_MethodsByClass;
    MethodsByNativeMethod m_MethodsByNativeMethod;
    Misses m_Misses;
    IScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_TypeRegistry;
    // The loading thread builds script caches while the main thread looks methods up.
    std::recursive_mutex m_Mutex;
};
