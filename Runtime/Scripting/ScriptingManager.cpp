// The class-ID map in both directions, rebuilt after every load of the assemblies, and the
// registries the script manager owns.
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/Backend/IScriptingMethodFactory.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"

#include <algorithm>
#include <cstring>

// Maps engine class IDs to script classes and back. RebuildClassIDToScriptingClass fills a table
// indexed by class ID and a list sorted by class pointer; the member lookups read these and answer
// null or -1 on a miss. This pointer exposes the table's storage directly, so it has to be renewed
// or cleared whenever the table changes. GetClassIDFromScriptingClass works without the maps, by
// climbing the script class's parents and comparing names.
ScriptingClassPtr* gClassIDToClass = nullptr;

namespace
{
ScriptingManager* s_ScriptingManager = nullptr;

bool ClassLess(const ScriptingManager::ClassAndID& entry, ScriptingClassPtr klass)
{
    return entry.first < klass;
}
}

// Needs a living manager, as the pointer is dereferenced unchecked; GetScriptingManagerPtr is for
// callers that may run without one.
ScriptingManager& GetScriptingManager()
{
    return *s_ScriptingManager;
}

ScriptingManager* GetScriptingManagerPtr()
{
    return s_ScriptingManager;
}

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* provider, IScriptingMethodFactory* factory)
    : Super(label, mode)
    , m_MethodFactory(factory)
{
    // Made first because the method registry receives it.
    m_TypeRegistry = KORVA_NEW(ScriptingTypeRegistry, kMemManager)(provider);
    m_MethodRegistry = KORVA_NEW(ScriptingMethodRegistry, kMemManager)(m_MethodFactory, m_TypeRegistry);
    s_ScriptingManager = this;
}

ScriptingManager::~ScriptingManager()
{
    // If a newer manager has registered itself meanwhile, its pointer stays.
    if (s_ScriptingManager == this)
        s_ScriptingManager = nullptr;
    gClassIDToClass = nullptr;
    KORVA_DELETE(m_TypeRegistry, kMemManager);
    KORVA_DELETE(m_MethodRegistry, kMemManager);
    // The factory given to the constructor belongs to the manager, so the caller must not delete
    // it.
    KORVA_DELETE(m_MethodFactory, kMemManager);
}

void ScriptingManager::ClearClassIDMaps()
{
    m_ScriptingClasses.clear();
    m_ScriptingClassToClassID.clear();
    gClassIDToClass = nullptr;
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || (size_t)classID >= m_ScriptingClasses.size())
        return nullptr;
    return m_ScriptingClasses[classID];
}

int ScriptingManager::ClassIDForScriptingClass(ScriptingClassPtr klass) const
{
    // lower_bound yields the first entry not below klass, which may be a different class or the
    // end, so both are tested before the ID is used.
    ClassToClassID::const_iterator found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass, ClassLess);
    if (found == m_ScriptingClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int, alignof(int)> classIDs(kMemTempAlloc);
    Object::FindAllDerivedClasses(kObjectClassID, classIDs, false);
    int largest = 0;
    for (int classID : classIDs)
        largest = std::max(largest, classID);

    // The highest ID needs its own slot: IDs 1, 4 and 114 give 115 slots, with null in the gaps.
    // With no IDs a single null slot remains. The assignment can move the storage, so the global
    // pointer is taken afterwards.
    m_ScriptingClasses.assign(classIDs.empty() ? 1 : (size_t)largest + 1, nullptr);
    gClassIDToClass = m_ScriptingClasses.data();
    m_ScriptingClassToClassID.clear();

    // Candidates must derive from this class, which rejects a script class that merely shares an
    // engine class's name. If it is not found, every slot stays null and the reverse list stays
    // empty.
    ScriptingClassPtr baseClass = m_TypeRegistry->GetType(kEngineNamespace, "Object");
    for (int classID : classIDs)
    {
        // An engine class without a script class of its own is shown as its nearest ancestor's.
        bool ownName = true;
        for (int candidateID = classID; candidateID >= 0; candidateID = Object::GetSuperClassID(candidateID))
        {
            const char* name = Object::ClassIDToString(candidateID);
            ScriptingClassPtr candidate = name != nullptr ? m_TypeRegistry->GetType(kEngineNamespace, name) : nullptr;
            if (candidate != nullptr && baseClass != nullptr && scripting_class_is_subclass_of(candidate, baseClass))
            {
                m_ScriptingClasses[classID] = candidate;
                // Only a class found under its own name gets a reverse entry. If B has a script
                // class and its child C has none, both IDs lead to B's script class, but that
                // class leads back to B's ID alone.
                if (ownName)
                    m_ScriptingClassToClassID.push_back(ClassAndID(candidate, classID));
                break;
            }
            ownName = false;
            if (candidateID == kObjectClassID)
                break;
        }
    }
    // Pairs sort by class pointer first, the order the binary search in ClassIDForScriptingClass
    // relies on.
    std::sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end());
}

namespace Scripting
{
ScriptingClassPtr ClassIDToScriptingType(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    // Climbs to the nearest class the engine knows: a game's Player derived from MonoBehaviour is
    // passed over for its namespace, then MonoBehaviour supplies the ID. A null class skips the
    // loop and gives -1.
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        if (strcmp(scripting_class_get_namespace(current), kEngineNamespace) != 0)
            continue;
        const char* name = scripting_class_get_name(current);
        // Scriptable objects are script components as far as engine classes go.
        if (strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        // A class in the engine namespace may have no engine counterpart; the climb then goes on
        // with its parent.
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}
}
