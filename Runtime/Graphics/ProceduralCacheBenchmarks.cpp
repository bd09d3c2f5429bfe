// A second load of a procedural material with four 1024 x 1024 outputs: served from the output
// cache's files, beside generating the same outputs again; both through the substance system's
// worker up to the uploaded textures, read as a ratio.
#include "Runtime/Graphics/ProceduralCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "External/ProceduralTextureKit/ProceduralPackage.h"
#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/DiscardingGfxDevice.h"

namespace
{
// The base-2 logarithm of the side: 1 << 10 = 1024.
const int kCacheBenchLog2Size = 10;
// These UIDs tie three places in CacheScene together: the graph's outputs, the textures' UIDs and
// the list of outputs the tint alters.
const uint32_t kCacheBenchOutputs[] = { 10, 11, 12, 13 };

// The download cache of a home folder of the benchmark's own while a run lasts.
class BenchmarkCacheHome
{
public:
    explicit BenchmarkCacheHome(const std::string& folder)
    {
        // The value is copied into m_Saved before setenv, which may invalidate the pointer from
        // getenv. m_HadHome tells an unset HOME from an empty one, so the destructor can restore
        // either.
        const char* home = getenv("HOME");
        m_HadHome = home != nullptr;
        m_Saved = m_HadHome ? home : "";
        setenv("HOME", folder.c_str(), 1);
        // HOME must change before the release, so that the manager made by the next call starts
        // from the new folder. Waiting for its index here keeps that work out of the timed loop.
        ReleaseCachingManagers();
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    ~BenchmarkCacheHome()
    {
        // Lets go of the manager that used the benchmark's folder, so none of it lives on once
        // HOME is restored.
        ReleaseCachingManagers();
        if (m_HadHome)
            setenv("HOME", m_Saved.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    bool m_HadHome = false;
    std::string m_Saved;
};

struct CacheBenchScene
{
    UploadCountingDevice device;
    std::string home;
    ProceduralMaterial* material = nullptr;

    ~CacheBenchScene()
    {
        // The home stays empty if no temporary folder could be made, and then there is nothing to
        // delete.
        if (!home.empty())
            DeleteFileOrDirectory(home);
    }
};

template<class T>
T* ProduceForBench(int classID)
{
    // The cast is unchecked, so classID must be the ID of T.
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateOnMainThread));
    object->Reset();
    return object;
}

CacheBenchScene& CacheScene()
{
    // Built on the first call and shared by both benchmarks. The material is stored last, so its
    // pointer also marks the scene as complete.
    static CacheBenchScene scene;
    if (scene.material != nullptr)
        return scene;
    if (Object::ClassIDToRTTI(kProceduralMaterialClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    if (GetSubstanceSystemPtr() == nullptr)
        SubstanceArchive::PostInitializeClass();
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/korva-procbench-XXXXXX";
    scene.home = mkdtemp(folder) != nullptr ? folder : "";

    ProceduralPackage package;
    ProceduralPackageGraph graph = ProceduralPackageTest::MakeCheckerGraph("checker", 0, 8, kCacheBenchLog2Size);
    graph.outputs.push_back({ 12, 1 });
    graph.outputs.push_back({ 13, 2 });
    package.graphs.push_back(graph);
    const std::vector<uint8_t> bytes = WriteProceduralPackage(package);
    SubstanceArchive* archive = ProduceForBench<SubstanceArchive>(kSubstanceArchiveClassID);
    archive->GetPackageData().assign(bytes.begin(), bytes.end());

    ProceduralMaterial* material = ProduceForBench<ProceduralMaterial>(kProceduralMaterialClassID);
    material->SetPrototypeName("checker");
    material->GetSubstancePackageReference() = PPtr<SubstanceArchive>(archive);
    for (uint32_t uid : kCacheBenchOutputs)
    {
        ProceduralTexture* texture = ProduceForBench<ProceduralTexture>(kProceduralTextureClassID);
        // The same UID goes into the upper and the lower 32 bits: 10 becomes 0x0000000A0000000A.
        texture->SetSubstanceTextureUID(((uint64_t)uid << 32) | uid);
        texture->SetSubstanceOutputFormat(1);
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    }
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    size.internalIdentifier = 1;
    // The size is given as a logarithm, so 10 on both axes asks for 1024 x 1024.
    size.value.scalar[0] = size.value.scalar[1] = (float)kCacheBenchLog2Size;
    material->GetSubstanceInputs().push_back(size);
    SubstanceInput tint;
    tint.name = "tint";
    tint.internalType = 3;
    tint.internalIdentifier = 4;
    tint.alteredTexturesUID = { 10, 11, 12, 13 };
    material->GetSubstanceInputs().push_back(tint);
    // The cache folder's name is made from this hash, so it has to stay the same for later loads
    // to find the files.
    Hash128 hash;
    hash.bytes[0] = 0xBE;
    material->SetHash(hash);

    DeviceForTheRun device(scene.device);
    BenchmarkCacheHome home(scene.home);
    // The folder is new and holds no files, so this first load generates the outputs and
    // PostProcess writes them for the timed runs.
    material->SetLoadingBehavior(ProceduralMaterial::kLoadingCache);
    material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    // Must finish before the function returns, because home then puts the old HOME back.
    GetSubstanceSystem().WaitFinished(material);
    scene.material = material;
    return scene;
}

// One load's generation: behaviour 4 serves the files written by the scene's first load,
// behaviour 1 generates; the tint changes so that every output is due.
void RunCacheBench(benchmark::State& state, int behaviour)
{
    // Comes before the two guards below: building the scene sets and restores the device and HOME
    // itself, and must be done before they are set for the run.
    CacheBenchScene& scene = CacheScene();
    DeviceForTheRun device(scene.device);
    BenchmarkCacheHome home(scene.home);
    SubstanceSystem& system = GetSubstanceSystem();
    // Uploads from building the scene or from an earlier run are left out of the counter.
    const int64_t uploadsBefore = scene.device.uploads;
    float shade = 0.0f;
    for (auto _ : state)
    {
        // Steps by 0.01 and returns to 0 after passing 0.9, so the tint differs from that of the
        // iteration before.
        shade = shade > 0.9f ? 0.0f : shade + 0.01f;
        // Set on each pass because a fully served load switches the material to kLoadingGenerate;
        // without this, the second iteration would generate and no longer measure the cache.
        scene.material->SetLoadingBehavior(behaviour);
        scene.material->SetSubstanceVector("tint", Vector4f(shade, shade, shade, 1.0f));
        scene.material->RebuildTextures();
        // Inside the timed loop, so that the worker's part is measured and one load ends before
        // the next begins.
        system.WaitFinished(scene.material);
    }
    state.counters["uploads"] = benchmark::Counter((double)(scene.device.uploads - uploadsBefore), benchmark::Counter::kAvgIterations);
}

void ProceduralSecondLoad4x1024_ServedFromCache(benchmark::State& state)
{
    RunCacheBench(state, ProceduralMaterial::kLoadingCache);
}
// Real time, because the work is done on the worker and the calling thread's CPU time would miss
// it.
BENCHMARK(ProceduralSecondLoad4x1024_ServedFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProceduralSecondLoad4x1024_Generated(benchmark::State& state)
{
    // With this behaviour PreProcess and PostProcess both return at once, so no cache file is read
    // or written in this run.
    RunCacheBench(state, ProceduralMaterial::kLoadingGenerate);
}
BENCHMARK(ProceduralSecondLoad4x1024_Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
}
