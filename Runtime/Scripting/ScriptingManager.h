// ScriptingManager: the script manager's runtime-independent part. It owns the method and type
// registries and the registry of script assets, and maps engine class IDs to the script
// classes that stand for them and back.
#pragma once

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingMethodRegistry;
class ScriptingTypeRegistry;
class IScriptingMethodFactory;
class IScriptingTypeProvider;

// The namespace of the engine assembly's classes.
inline constexpr char kEngineNamespace[] = "KorvaEngine";

// The class-ID table's data, for reads that skip the manager.
extern ScriptingClassPtr* gClassIDToClass;

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    typedef std::vector<ScriptingClassPtr, stl_allocator<ScriptingClassPtr, kMemScriptManagerId> > ClassIDToClass;
    typedef std::pair<ScriptingClassPtr, int> ClassAndID;
    // Sorted by class, searched by halving.
    typedef std::vector<ClassAndID, stl_allocator<ClassAndID, kMemScriptManagerId> > ClassToClassID;

    // The manager owns the factory; the provider outlives the manager (it is the derived manager).
    ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* provider, IScriptingMethodFactory* factory);
    ~ScriptingManager() override;
    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // A registered class ID's table entry; null outside the table.
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    // -1 for a class that stands for no engine class of its own name.
    int ClassIDForScriptingClass(ScriptingClassPtr klass) const;
    size_t GetClassIDTableSize() const { return m_ScriptingClasses.size(); }
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);
    virtual void RebuildClassIDToScriptingClass();

    ScriptingMethodRegistry& GetScriptingMethodRegistry() { return *m_MethodRegistry; }
    ScriptingTypeRegistry& GetScriptingTypeRegistry() { return *m_TypeRegistry; }
    MonoScriptManager& GetRuntimeScripts() { return m_RuntimeScripts; }

protected:
    void ClearClassIDMaps();

private:
    MonoScriptManager m_RuntimeScripts;
    ClassIDToClass m_ScriptingClasses;
    ClassToClassID m_ScriptingClassToClassID;
    ScriptingMethodRegistry* m_MethodRegistry;
    ScriptingTypeRegistry* m_TypeRegistry;
    IScriptingMethodFactory* m_MethodFactory;
};

// The script manager of the manager context; null before it exists.
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();

namespace Scripting
{
ScriptingClassPtr ClassIDToScriptingType(int classID);
// The engine class ID a script class stands for: its own or its nearest engine base class's;
// every user script class maps to 114. -1 when none qualifies.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);
}
