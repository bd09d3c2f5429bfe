// MonoScript's naming, waking and cache handling, registration and factory.
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ExecutionOrder(0)
    , m_PropertiesHash(0)
    , m_ScriptCache(nullptr)
    , m_ClassName(KorvaStr::allocator_type(label))
    , m_Namespace(KorvaStr::allocator_type(label))
    , m_AssemblyName(KorvaStr::allocator_type(label))
    , m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    CleanupScriptCache();
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The loading thread built the cache already.
    if ((mode & kAwakeLoadedOnLoadingThread) == 0)
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    RebuildFromAwake();
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? (int)m_ScriptCache->scriptType : (int)kScriptTypeNotInitialized;
}

ScriptingMethodPtr MonoScript::FindMethod(const char* name) const
{
    return m_ScriptCache != nullptr ? ::FindMethod(*m_ScriptCache, name) : nullptr;
}

KorvaStr MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::Init(ScriptingClassPtr klass)
{
    m_ClassName = mono_class_get_name(klass);
    m_Namespace = mono_class_get_namespace(klass);
    m_PropertiesHash = 0;
    m_AssemblyName.clear();
    // The runtime's display name of the class's assembly ("Name, Version=..., Culture=...").
    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    MonoAssemblyName* name = assembly != nullptr ? mono_assembly_get_name(assembly) : nullptr;
    char* displayName = name != nullptr ? mono_stringify_assembly_name(name) : nullptr;
    if (displayName != nullptr)
        m_AssemblyName = displayName;
    g_free(displayName);
    m_IsEditorScript = false;
}

void MonoScript::Init(const KorvaStr& className, const KorvaStr& namespaze, const KorvaStr& assemblyName)
{
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
}

MonoScriptCache* MonoScript::Rebuild(ScriptingClassPtr klass)
{
    CleanupScriptCache();
    m_ScriptCache = CreateMonoScriptCache(klass, m_IsEditorScript, this);
    return m_ScriptCache;
}

void MonoScript::RebuildFromAwake()
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr
        ? manager->GetMonoClassWithAssemblyName(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str())
        : nullptr;
    Rebuild(klass);
}

void MonoScript::CleanupScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::ConvertAssemblyIdentifier(const KorvaStr& identifier, KorvaStr& assemblyName, KorvaStr& namespaze)
{
    if (identifier == "Korva Engine Special")
    {
        assemblyName = "KorvaEngine.dll";
        namespaze = "KorvaEngine";
    }
    else if (identifier == "Korva Editor Special")
    {
        assemblyName = "KorvaEditor.dll";
        namespaze = "KorvaEditor";
    }
    else
    {
        assemblyName = "Assembly - " + identifier + ".dll";
    }
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->Init(klass);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetRuntimeScripts().RegisterRuntimeScript(script);
    script->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    return script;
}

IMPLEMENT_CLASS(MonoScript)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

IMPLEMENT_REGISTER_CLASS(MonoScript, nullptr, nullptr, nullptr)
