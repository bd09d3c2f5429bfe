// The script manager's script-runtime side: the engine and game assemblies it loads into the
// root domain, class look-ups by name, the type provider of the type registry, and the method
// and type registries themselves.
#pragma once

#include <set>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Scripting/Backend/IScriptingTypeProvider.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

// The runtime vtable of each engine class ID's script class; wrappers are made from it.
typedef std::vector<MonoVTable*, stl_allocator<MonoVTable*, kMemMonoId> > ClassIDToVTableTable;
extern ClassIDToVTableTable* gClassIDToVTable;

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
    REGISTER_DERIVED_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<bool, stl_allocator<bool, kMemMonoId> > AssemblyMask;
    typedef std::vector<MonoImage*, stl_allocator<MonoImage*, kMemMonoId> > ImageList;
    typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemMonoId> > AssemblyNames;
    typedef std::set<KorvaStr, std::less<KorvaStr>, stl_allocator<KorvaStr, kMemMonoId> > CustomDllSet;

    enum { kEngineAssembly = 0, kReservedAssembly = 1, kFirstGameAssembly = 2 };
    enum AssemblyLoadFailure
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineOrEditorAssemblies = 2
    };

    struct ReloadData
    {
        std::vector<int, stl_allocator<int, kMemMonoId> > instanceIDs;
        double startTime = 0.0;
    };

    MonoManager(MemLabelId label, ObjectCreationMode mode);
    ~MonoManager() override;
    MonoManager(const MonoManager&) = delete;
    MonoManager& operator=(const MonoManager&) = delete;

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    int ReloadAssembly(const AssemblyMask& mask);
    int BeginReloadAssembly(ReloadData& data);
    int EndReloadAssembly(const ReloadData& data, const AssemblyMask& mask);
    // True when any assembly of the mask failed to load.
    bool LoadAssemblies(const AssemblyMask& mask);

    AssemblyMask GetSystemAssemblyMask(bool load) const;
    AssemblyMask GetAvailableDllAssemblyMask() const;

    int GetAssemblyIndexFromImage(MonoImage* image) const;
    KorvaStr GetAssemblyIdentifierFromImage(MonoImage* image) const;
    int GetAssemblyIndexFromAssemblyName(const KorvaStr& name) const;
    MonoAssembly* GetAssembly(int index) const;
    KorvaStr GetAssemblyPath(int index) const;
    const ImageList& GetScriptImages() const { return m_ScriptImages; }
    const AssemblyNames& GetAssemblyNames() const { return m_AssemblyNames; }
    // The stored list, as the manager's transfer reads it.
    void SetAssemblyNames(const AssemblyNames& names) { m_AssemblyNames = names; }
    static void ConvertVersion1AssemblyNames(AssemblyNames& names, const CustomDllSet& customDlls);

    MonoClass* GetMonoClass(const char* className, const char* namespaze = "") const;
    MonoClass* GetMonoClassCaseInsensitive(const char* className, const char* namespaze = "") const;
    MonoClass* GetMonoClassWithAssemblyName(const char* className, const char* namespaze, const char* assemblyName) const;
    MonoClass* GetBuiltinMonoClass(const char* className, bool optional = false) const;

    BackendNativeType NativeTypeFor(const char* namespaze, const char* className) override;
    ScriptingTypePtr Provide(BackendNativeType nativeType) override;
    void Release(ScriptingTypePtr type) override;

    void RebuildClassIDToScriptingClass() override;
    virtual void RebuildCommonMonoClasses();
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }
    // The runtime vtable kept for a class ID's script class; null when it has none.
    MonoVTable* GetVTableForClassID(int classID) const;

private:
    void ClearClassTables();

    CommonScriptingClasses m_CommonScriptingClasses;

    ImageList m_ScriptImages;
    AssemblyNames m_AssemblyNames;
    ClassIDToVTableTable m_ClassIDToVTable;
};

// The build's script assets and the assembly list, in load order; the player reads both from
// "mainData" before the assemblies load.
template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(GetRuntimeScripts().GetScripts(), "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// The script manager of the manager context, or null before it exists.
MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
