// MonoScript: the script asset (class ID 115) that names one script class by class name,
// namespace and assembly, so that stored data never holds runtime handles. Waking finds the
// class in the loaded assemblies and builds its method cache, held while the asset lives.
#pragma once

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    KorvaStr GetScriptClassName() const override { return m_ClassName; }

    ScriptingClassPtr GetClass() const;
    // -1 before the first wake.
    int GetScriptType() const;
    ScriptingMethodPtr FindMethod(const char* name) const;
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    const KorvaStr& GetNameSpace() const { return m_Namespace; }
    const KorvaStr& GetAssemblyName() const { return m_AssemblyName; }
    KorvaStr GetScriptFullClassName() const;
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // Names the class; the cache is built by waking or Rebuild.
    void Init(ScriptingClassPtr klass);
    void Init(const KorvaStr& className, const KorvaStr& namespaze, const KorvaStr& assemblyName);
    MonoScriptCache* Rebuild(ScriptingClassPtr klass);
    void RebuildFromAwake();
    void CleanupScriptCache();

    // The assembly and namespace that a stored assembly identifier of version 1 stands for.
    static void ConvertAssemblyIdentifier(const KorvaStr& identifier, KorvaStr& assemblyName, KorvaStr& namespaze);

private:
    int m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    KorvaStr m_ClassName;
    KorvaStr m_Namespace;
    KorvaStr m_AssemblyName;
    bool m_IsEditorScript;
};

// A new script asset for a script class that has none: registered and woken, with its cache.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass);

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's content and path stay empty in a script asset and are not stored.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    if (transfer.IsOldVersion(1))
    {
        KorvaStr identifier;
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        ConvertAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
    }
    else
    {
        transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    }
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
}
