// Method look-ups through the factory, walking base classes, with every answer cached.
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"

#include "Runtime/Scripting/Backend/IScriptingMethodFactory.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"

#include <algorithm>

namespace
{
// Answers method look-ups from a cache and asks the factory only when the cache can't decide. By
// name, GetMethodLocked tries FindInCache, then the factory, then the parent class, and
// PlaceInCache stores the result, a miss included, for each class on the way back. Look-ups by
// runtime method use a map of their own, so one runtime method can have two registry methods, one
// from each route. One recursive mutex guards all three containers. Pointers handed out are good
// until InvalidateCache or the destructor gives them back to the factory.
bool Matches(ScriptingClassPtr klass, ScriptingMethodPtr method, int searchOptions)
{
    // A class's list also holds methods found in its bases; they answer only look-ups that may
    // search the bases.
    if ((searchOptions & kScriptingMethodDontSearchBaseClasses) != 0 && scripting_method_get_class(method->monoMethod) != klass)
        return false;
    return MethodDescriptionMatchesSearchFilter(searchOptions, method->isInstance, scripting_method_get_argument_count(method->monoMethod));
}
}

// Neither pointer is owned. The factory must outlive the registry, because the destructor still
// releases methods through it.
ScriptingMethodRegistry::ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* typeRegistry)
    : m_Factory(factory), m_TypeRegistry(typeRegistry)
{
}

ScriptingMethodRegistry::~ScriptingMethodRegistry()
{
    InvalidateCache();
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(BackendNativeMethod nativeMethod)
{
    if (nativeMethod == nullptr)
        return nullptr;
    // Taken a second time on the same thread when AllMethodsIn calls in, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    MethodsByNativeMethod::iterator found = m_MethodsByNativeMethod.find(nativeMethod);
    if (found != m_MethodsByNativeMethod.end())
        return found->second;
    ScriptingMethodPtr method = m_Factory->Produce(nativeMethod);
    m_MethodsByNativeMethod.insert(std::make_pair(nativeMethod, method));
    return method;
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(ScriptingClassPtr klass, const char* name, int searchOptions)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return GetMethodLocked(klass, KorvaStr(name), searchOptions);
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(const char* namespaze, const char* className, const char* name, int searchOptions)
{
    // An unknown class ends here, so no miss is recorded in this registry for it.
    ScriptingClassPtr klass = m_TypeRegistry->GetType(namespaze, className);
    if (klass == nullptr)
        return nullptr;
    return GetMethod(klass, name, searchOptions);
}

// The caller holds m_Mutex. Asked for OnBaseOnly in RegistryDerived, it gets nothing from the
// factory for that class, recurses into RegistryBase, and the method ends up cached under the base
// first and the derived class second.
ScriptingMethodPtr ScriptingMethodRegistry::GetMethodLocked(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions)
{
    ScriptingMethodPtr answer = nullptr;
    if (FindInCache(klass, name, searchOptions, answer))
        return answer;

    answer = m_Factory->Produce(klass, name.c_str(), searchOptions);
    if (answer == nullptr && (searchOptions & kScriptingMethodDontSearchBaseClasses) == 0)
    {
        // The recursion ends at a class without a parent, leaving the answer null.
        if (ScriptingClassPtr parent = scripting_class_get_parent(klass))
            answer = GetMethodLocked(parent, name, searchOptions);
    }
    // Null is stored too; otherwise each repeated failing look-up would walk the whole chain of
    // bases again.
    PlaceInCache(klass, name, searchOptions, answer);
    return answer;
}

bool ScriptingMethodRegistry::FindInCache(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions, ScriptingMethodPtr& answer)
{
    MethodsByClass::iterator classEntry = m_MethodsByClass.find(klass);
    if (classEntry != m_MethodsByClass.end())
    {
        MethodsByName::iterator nameEntry = classEntry->second.find(name);
        if (nameEntry != classEntry->second.end())
        {
            // One name can hold several methods, such as an instance and a static overload. The
            // first that fits wins, so a method found with instance-only also answers a later
            // look-up with options 0.
            for (ScriptingMethodPtr method : nameEntry->second)
            {
                if (Matches(klass, method, searchOptions))
                {
                    answer = method;
                    return true;
                }
            }
        }
    }
    // A miss decides only look-ups with the same options: others may match a method.
    if (m_Misses.count(MissKey(klass, name, searchOptions)) != 0)
    {
        // True with a null answer means "known to be missing", so the caller must not ask the
        // factory.
        answer = nullptr;
        return true;
    }
    return false;
}

void ScriptingMethodRegistry::PlaceInCache(ScriptingClassPtr klass, const KorvaStr& name, int searchOptions, ScriptingMethodPtr answer)
{
    if (answer == nullptr)
    {
        m_Misses.insert(MissKey(klass, name, searchOptions));
        return;
    }
    // The index operators create missing entries, so this comes after the null case: a class with
    // nothing but misses gets no entry, and FindMethodsByNameFor answers null for it.
    MethodList& methods = m_MethodsByClass[klass][name];
    if (std::find(methods.begin(), methods.end(), answer) == methods.end())
        methods.push_back(answer);
}

// Appends to result without clearing it. An overridden method appears once for each class that
// declares it, and a null class adds nothing.
void ScriptingMethodRegistry::AllMethodsIn(ScriptingClassPtr klass, MethodList& result, int searchOptions)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        NativeMethodList declared;
        scripting_class_get_methods(current, declared);
        for (BackendNativeMethod nativeMethod : declared)
        {
            const int argumentCount = scripting_method_get_argument_count(nativeMethod);
            // Filters on the runtime method first, so no registry method is made for one that
            // doesn't match. A negative argument count also leaves the method out.
            if (argumentCount >= 0 && MethodDescriptionMatchesSearchFilter(searchOptions, scripting_method_is_instance(nativeMethod), argumentCount))
                result.push_back(GetMethod(nativeMethod));
        }
        if ((searchOptions & kScriptingMethodDontSearchBaseClasses) != 0)
            break;
    }
}

// After this, each ScriptingMethodPtr handed out earlier is dangling, so callers have to look
// their methods up again.
void ScriptingMethodRegistry::InvalidateCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // One registry method may sit in several lists (found through a base class) and in the
    // runtime-method map; release each once.
    std::set<ScriptingMethodPtr, std::less<ScriptingMethodPtr>, stl_allocator<ScriptingMethodPtr, kMemScriptManagerId> > owned;
    for (const auto& classEntry : m_MethodsByClass)
    {
        for (const auto& nameEntry : classEntry.second)
            owned.insert(nameEntry.second.begin(), nameEntry.second.end());
    }
    for (const auto& methodEntry : m_MethodsByNativeMethod)
        owned.insert(methodEntry.second);
    for (ScriptingMethodPtr method : owned)
        m_Factory->Release(method);
    m_MethodsByClass.clear();
    m_MethodsByNativeMethod.clear();
    // Misses must go as well, or a name that was absent before a reload would stay absent after
    // it.
    m_Misses.clear();
}

const ScriptingMethodRegistry::MethodsByName* ScriptingMethodRegistry::FindMethodsByNameFor(ScriptingClassPtr klass)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    MethodsByClass::const_iterator found = m_MethodsByClass.find(klass);
    // Points into the cache itself: later look-ups add to it, and InvalidateCache destroys it.
    return found != m_MethodsByClass.end() ? &found->second : nullptr;
}
