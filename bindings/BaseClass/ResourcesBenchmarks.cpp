// The binding's cost of loading resources by path: 1,000 small text assets listed with the
// resource manager, each loaded by its path from C# through Resources.Load, against the manager's
// own load of the same paths in C++, in the same run. The assets are in memory, so both sides
// measure the lookup, the type test and, for scripts, the call and the wrapper.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Times one full pass over the same asset paths per iteration, once through a script loop and once
// through the resource manager directly. ListedResources does the setup before the timed loop
// starts, and leaves its pointers null when the script class can't be loaded, which both
// benchmarks test first. The setup installs a resource manager in the shared manager context, and
// both benchmarks are registered to run in a child process.
const int kAssetCount = 1000;

struct ListedResources
{
    // Declared first and so destroyed last, after the destructor body has freed the handle and the
    // other members are gone.
    BenchmarkIsolation::Scope isolation;
    ResourceManager* manager = nullptr;
    std::vector<std::string> paths;
    MonoMethod* loadAll = nullptr;
    MonoArray* scriptPaths = nullptr;
    uint32_t scriptPathsHandle = 0;

    ListedResources()
    {
        MonoClass* loop = BenchmarkScripts::AssemblyClass("ServiceBindingScripts.dll", "ServiceBindingScripts", "ResourceLoadLoop");
        // Leaves the members at their initial values: the null manager and loadAll tell the
        // benchmarks to skip, and the zero handle tells the destructor there is nothing to free.
        if (loop == nullptr)
            return;
        ManagerContextInitializeClasses();
        isolation.Begin();
        manager = static_cast<ResourceManager*>(CreateGameManager(kResourceManagerClassID));
        SetManagerPtrInContext(ManagerContext::kResourceManager, manager);
        for (int i = 0; i < kAssetCount; ++i)
        {
            TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            text->Reset();
            text->SetName(Format("Item%d", i).c_str());
            text->SetScript(KorvaStr("small"));
            // Spreads the assets over ten folders of 100 each: i = 123 becomes
            // items/group3/item123.
            paths.push_back(Format("items/group%d/item%d", i % 10, i));
            manager->AddResource(paths.back(), PPtr<Object>(text));
        }
        loadAll = mono_class_get_method_from_name(loop, "LoadAll", 1);
        scriptPaths = Scripting::StringVectorToMono(paths);
        // The true pins the array, so it is neither collected nor moved and the raw pointer in
        // scriptPaths stays valid through collections during the timed loop.
        scriptPathsHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(scriptPaths), true);
    }

    ~ListedResources()
    {
        if (scriptPathsHandle != 0)
            mono_gchandle_free(scriptPathsHandle);
    }
};

}

static void BM_ResourcesLoad1000_Script(benchmark::State& state)
{
    ListedResources resources;
    if (resources.loadAll == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    // A reference argument is passed to mono_runtime_invoke as the object pointer itself, not as
    // the address of a variable.
    void* arguments[] = { resources.scriptPaths };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* found = mono_runtime_invoke(resources.loadAll, nullptr, arguments, &exception);
        // The null test comes before the unboxing. Any count other than 1000 ends the run with an
        // error, so failed lookups can't pass as fast loads.
        if (exception != nullptr || found == nullptr || *static_cast<int*>(mono_object_unbox(found)) != kAssetCount)
        {
            state.SkipWithError("the script loop did not find every asset");
            return;
        }
    }
    // Counts single loads rather than passes: 50 iterations report 50,000 items.
    state.SetItemsProcessed(state.iterations() * kAssetCount);
}
benchmark::internal::Benchmark* const kBM_ResourcesLoad1000_ScriptRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_ResourcesLoad1000_Script", &BM_ResourcesLoad1000_Script);

static void BM_ResourcesLoad1000_NativeBaseline(benchmark::State& state)
{
    ListedResources resources;
    if (resources.manager == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    const ResourceClassFilter textAssets(kTextAssetClassID);
    for (auto _ : state)
    {
        int found = 0;
        for (const std::string& path : resources.paths)
            found += resources.manager->Load(path, textAssets) != nullptr ? 1 : 0;
        // Keeps the compiler from dropping the loads because their count is otherwise unused.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kAssetCount);
}
benchmark::internal::Benchmark* const kBM_ResourcesLoad1000_NativeBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_ResourcesLoad1000_NativeBaseline", &BM_ResourcesLoad1000_NativeBaseline);
