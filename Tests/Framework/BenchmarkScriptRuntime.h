// The script runtime of the benchmark program, started once for every benchmark that needs it:
// the engine classes, the persistent manager, the runtime over the built "Managed" folder and
// a script manager with the engine and game script assemblies. Null when they are not built.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <string>
#include <unistd.h>

namespace BenchmarkScripts
{
// The built "Managed" folder beside the benchmark program's own folder.
inline std::string ManagedFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    std::string folder(path, (size_t)length);
    folder = folder.substr(0, folder.rfind('/'));
    return folder.substr(0, folder.rfind('/')) + "/Managed";
}

inline MonoManager* StartScriptRuntime()
{
    const std::string managed = ManagedFolder();
    if (access((managed + "/GameScripts.dll").c_str(), R_OK) != 0)
        return nullptr;
    // A benchmark that ran before may have started the classes already.
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    InitPathNamePersistentManager();
    const char* arguments[] = { "KorvaBenchmarks", "-batchmode" };
    if (!InitializeMonoFromMain(MonoPathList { managed }, "/etc", 2, arguments, false))
        return nullptr;
    MonoManager* manager = KORVA_NEW(MonoManager, kMemManager)(kMemManager, kCreateOnMainThread);
    manager->SetAssemblyNames(MonoManager::AssemblyNames { "KorvaEngine.dll", "", "GameScriptsFirstpass.dll", "GameScripts.dll" });
    manager->AwakeFromLoad(kAwakeDefault);
    return manager;
}

inline MonoManager* ScriptManager()
{
    static MonoManager* s_Manager = StartScriptRuntime();
    return s_Manager;
}

// A class of another built test assembly, opened into the running domain.
inline MonoClass* AssemblyClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (ScriptManager() == nullptr)
        return nullptr;
    const std::string path = ManagedFolder() + "/" + assembly;
    MonoAssembly* opened = mono_domain_assembly_open(mono_domain_get(), path.c_str());
    return opened != nullptr ? mono_class_from_name(mono_assembly_get_image(opened), nameSpace, name) : nullptr;
}
}
