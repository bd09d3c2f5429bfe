// MonoScriptManager: the registry of script assets kept by the script manager, which answers
// which script asset stands for a script class or a class name. Searching drops references
// whose asset no longer exists and may load assets from their files.
#pragma once

#include <functional>
#include <set>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;

class MonoScriptManager
{
public:
    typedef std::set<PPtr<MonoScript>, std::less<PPtr<MonoScript> >, stl_allocator<PPtr<MonoScript>, kMemScriptManagerId> > Scripts;
    typedef std::set<MonoScript*, std::less<MonoScript*>, stl_allocator<MonoScript*, kMemScriptManagerId> > AllScripts;

    void RegisterRuntimeScript(MonoScript* script);
    MonoScript* FindRuntimeScript(ScriptingClassPtr klass);
    // Names compare byte for byte: letter case counts.
    MonoScript* FindRuntimeScript(const KorvaStr& className);
    MonoScript* FindRuntimeScript(const KorvaStr& className, const KorvaStr& namespaze, const KorvaStr& assemblyName);
    AllScripts GetAllRuntimeScripts();

    // The stored set, as the script manager transfers it.
    Scripts& GetScripts() { return m_Scripts; }

private:
    MonoScript* FindFirst(const std::function<bool(MonoScript&)>& test);

    Scripts m_Scripts;
};
