// The script asset registry's searches: a walk in instance-ID order that removes stale
// references as it goes.
#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoScript.h"

// The set ignores a script that is already present. A null script is stored as an entry too, and a
// later search that reaches it drops it.
void MonoScriptManager::RegisterRuntimeScript(MonoScript* script)
{
    m_Scripts.insert(PPtr<MonoScript>(script));
}

MonoScript* MonoScriptManager::FindFirst(const std::function<bool(MonoScript&)>& test)
{
    for (Scripts::iterator i = m_Scripts.begin(); i != m_Scripts.end();)
    {
        // ID 0 stands for no object and is not looked up.
        MonoScript* script = i->GetInstanceID() != 0 ? dynamic_instanceID_cast<MonoScript*>(i->GetInstanceID()) : nullptr;
        if (script == nullptr)
        {
            // erase returns the following entry, which is why the loop header does not advance.
            i = m_Scripts.erase(i);
            continue;
        }
        // A match ends the walk, so stale entries behind it stay until a later search gets that
        // far.
        if (test(*script))
            return script;
        ++i;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    // A null class matches the first script that has no class, such as one not yet woken.
    return FindFirst([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const KorvaStr& className)
{
    return FindFirst([&className](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const KorvaStr& className, const KorvaStr& namespaze, const KorvaStr& assemblyName)
{
    return FindFirst([&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == namespaze && script.GetAssemblyName() == assemblyName;
    });
}

MonoScriptManager::AllScripts MonoScriptManager::GetAllRuntimeScripts()
{
    AllScripts all;
    // Refusing every script makes the walk visit them all, which also clears every stale entry.
    FindFirst([&all](MonoScript& script) {
        all.insert(&script);
        return false;
    });
    return all;
}
