// 40 procedural materials with one 256 x 256 output each: from a changed input to the uploaded
// texture through the substance system's queues and worker, beside calling the texture
// generator for the same graphs on the main thread and uploading the pixels; read as a ratio.
// Also one input change that alters one of four 512 x 512 outputs, regenerated alone, beside a
// readable material of the same graph that regenerates all four.
#include "Runtime/Graphics/SubstanceSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackage.h"
#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "External/ProceduralTextureKit/ProceduralTextureGenerator.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTestObjects.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/DiscardingGfxDevice.h"

namespace
{
const int kProceduralBenchMaterials = 40;
// Base-two logarithm of the texture side, used both for the package's size and for the raw
// generator: 1 << 8 gives 256 pixels a side. Changing it resizes both benchmarks together, so
// their ratio stays comparable.
const int kProceduralBenchLog2Size = 8;

// Shared by the benchmarks in this file and never freed, so the device, the materials and their
// textures stay valid for as long as any run can use them. The package bytes are kept because the
// main-thread benchmark parses them again for itself.
struct ProceduralBenchmarkScene
{
    UploadCountingDevice device;
    std::vector<uint8_t> package;
    std::vector<ProceduralMaterial*> materials;
};

ProceduralBenchmarkScene& ProceduralBenchScene()
{
    // The lambda runs on the first call only; later calls return the same scene. Each benchmark
    // makes this call before its timed loop, which keeps setup out of the measured time.
    static ProceduralBenchmarkScene* scene = [] {
        // Another user in the same process may already have registered the classes or created the
        // persistent manager, so both are set up only when absent.
        if (Object::ClassIDToRTTI(kProceduralMaterialClassID) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        if (GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        SubstanceArchive::PostInitializeClass();
        ProceduralBenchmarkScene* made = new ProceduralBenchmarkScene();
        // The scene's device is current only while the first textures are generated and uploaded.
        // The previous one, or null if there was none, is put back at the end.
        GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&made->device);
        made->package = ProceduralPackageTest::MakeCheckerPackage("checker", 0, 8, kProceduralBenchLog2Size);
        SubstanceArchive* archive = static_cast<SubstanceArchive*>(Object::Produce(kSubstanceArchiveClassID, 0, kMemBaseObject, kCreateOnMainThread));
        archive->Reset();
        archive->GetPackageData().assign(made->package.begin(), made->package.end());
        for (int i = 0; i < kProceduralBenchMaterials; ++i)
        {
            ProceduralTexture* texture = static_cast<ProceduralTexture*>(Object::Produce(kProceduralTextureClassID, 0, kMemBaseObject, kCreateOnMainThread));
            texture->Reset();
            texture->SetSubstanceTextureUID(((uint64_t)10 << 32) | 10);
            texture->SetSubstanceOutputFormat(1);
            ProceduralMaterial* material = static_cast<ProceduralMaterial*>(Object::Produce(kProceduralMaterialClassID, 0, kMemBaseObject, kCreateOnMainThread));
            material->Reset();
            material->SetPrototypeName("checker");
            material->GetSubstancePackageReference() = PPtr<SubstanceArchive>(archive);
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
            SubstanceInput tint;
            tint.name = "tint";
            tint.internalType = 3;
            tint.internalIdentifier = 4;
            // The 10 listed here is the number in both halves of the texture's UID above, which
            // ties a change of this input to that one output.
            tint.alteredTexturesUID = { 10 };
            material->GetSubstanceInputs().push_back(tint);
            // Called once the prototype name, archive, texture and input are all in place, since
            // loading works from them.
            material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
            made->materials.push_back(material);
        }
        // The first generation has to finish before the device is swapped back, and waiting for
        // the last queued material covers the earlier ones too.
        GetSubstanceSystem().WaitFinished(made->materials.back());
        SetGfxDevice(previous);
        return made;
    }();
    return *scene;
}

void ProceduralMaterials40_SubstanceSystem(benchmark::State& state)
{
    ProceduralBenchmarkScene& scene = ProceduralBenchScene();
    SubstanceSystem& system = GetSubstanceSystem();
    DeviceForTheRun device(scene.device);
    float shade = 0.0f;
    // The device's count runs on across setup and earlier runs, so only the difference from this
    // starting value belongs to this run.
    const int64_t uploadsBefore = scene.device.uploads;
    for (auto _ : state)
    {
        // Steps the colour by 0.01 and returns to 0 once past 0.9, so the input differs from one
        // iteration to the next: the first uses 0.01, the second 0.02.
        shade = shade > 0.9f ? 0.0f : shade + 0.01f;
        for (ProceduralMaterial* material : scene.materials)
        {
            material->SetSubstanceVector("tint", Vector4f(shade, shade, shade, 1.0f));
            material->RebuildTextures();
        }
        // Generated and uploaded in queue order: the last one done means all are.
        system.WaitFinished(scene.materials.back());
    }
    state.SetItemsProcessed(state.iterations() * kProceduralBenchMaterials);
    // Averaged over iterations, this reads 40 when each material uploads its single output once
    // per iteration.
    state.counters["uploads"] = benchmark::Counter((double)(scene.device.uploads - uploadsBefore), benchmark::Counter::kAvgIterations);
}
// Generation happens on the worker thread, so wall-clock time is needed; the main thread's
// processor time would leave that work out.
BENCHMARK(ProceduralMaterials40_SubstanceSystem)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProceduralMaterials40_GeneratorOnMainThread(benchmark::State& state)
{
    ProceduralBenchmarkScene& scene = ProceduralBenchScene();
    DeviceForTheRun device(scene.device);
    ProceduralPackage package;
    ReadProceduralPackage(scene.package.data(), scene.package.size(), package);
    // A reference into the package, which therefore has to outlive the generators built from it.
    const ProceduralPackageGraph& graph = package.graphs[0];
    const ProceduralWorkAllocator allocator = {
        [](size_t size, size_t alignment, void*) { return malloc_internal(size, (int)alignment, kMemSubstance, kAllocateOptionNone, __FILE__, __LINE__); },
        [](void* block, void*) { KORVA_FREE(kMemSubstance, block); }, nullptr };
    // Four bytes a pixel: 4 << 16 is 262144 bytes for 256 x 256. The one buffer is reused for all
    // the materials.
    std::vector<uint8_t> pixels((size_t)4 << (2 * kProceduralBenchLog2Size));
    // The first row carries the size as logarithms, 8 and 8. The last row is the colour, whose
    // first three components are overwritten in the loop while the fourth stays 1.
    float values[4][4] = { { kProceduralBenchLog2Size, kProceduralBenchLog2Size }, { 0 }, { 0 }, { 1, 1, 1, 1 } };
    float shade = 0.0f;
    for (auto _ : state)
    {
        shade = shade > 0.9f ? 0.0f : shade + 0.01f;
        for (ProceduralMaterial* material : scene.materials)
        {
            values[3][0] = values[3][1] = values[3][2] = shade;
            // Built anew for each material although all 40 share the same values, so its
            // construction cost is counted 40 times per iteration.
            const ProceduralTextureGenerator generator(graph, values, nullptr, allocator);
            generator.GenerateRGBA8(graph.outputs[0].node, pixels.data());
            GetGfxDevice().UploadTexture2D(material->GetTextures()[0]->GetTextureID(), kTexDim2D, pixels.data(), (int)pixels.size(), 1 << kProceduralBenchLog2Size, 1 << kProceduralBenchLog2Size,
                kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kProceduralBenchMaterials);
}
BENCHMARK(ProceduralMaterials40_GeneratorOnMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two materials of the four-output graph, generated once: the second is readable.
std::vector<ProceduralMaterial*>& FourOutputBenchMaterials()
{
    static std::vector<ProceduralMaterial*>* materials = [] {
        // Fetched before any object is made, because building the scene is what registers the
        // classes and creates the persistent manager.
        ProceduralBenchmarkScene& scene = ProceduralBenchScene();
        DeviceForTheRun device(scene.device);
        std::vector<ProceduralMaterial*>* made = new std::vector<ProceduralMaterial*>();
        SubstanceArchive* archive = ProceduralTestObjects::MakeArchive(ProceduralPackageTest::MakeFourOutputPackage("four", 9));
        // The order fixes the indices used below: element 0 has no extra flag, element 1 is
        // readable.
        for (uint32_t flags : { 0u, (uint32_t)ProceduralMaterial::kFlagReadable })
        {
            std::vector<ProceduralTexture*> textures;
            ProceduralMaterial* material = ProceduralTestObjects::MakeFourOutputMaterial(archive, 9, textures);
            material->EnableFlag(flags);
            material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
            // Completes the first generation of all the outputs here, so the timed loops measure
            // only regeneration after an input change.
            GetSubstanceSystem().WaitFinished(material);
            made->push_back(material);
        }
        return made;
    }();
    return *materials;
}

// Common body for both variants, so the flag on the material passed in is the only difference
// between the two timings.
void RegenerateOneOfFourOutputs(benchmark::State& state, ProceduralMaterial* material)
{
    ProceduralBenchmarkScene& scene = ProceduralBenchScene();
    DeviceForTheRun device(scene.device);
    const int64_t uploadsBefore = scene.device.uploads;
    float shade = 0.0f;
    for (auto _ : state)
    {
        shade = shade > 0.9f ? 0.0f : shade + 0.01f;
        material->SetSubstanceVector("tint", Vector4f(shade, shade, shade, 1.0f));
        material->RebuildTextures();
        GetSubstanceSystem().WaitFinished(material);
    }
    state.counters["uploads"] = benchmark::Counter((double)(scene.device.uploads - uploadsBefore), benchmark::Counter::kAvgIterations);
}

void ProceduralOneOfFour512_AlteredOutputOnly(benchmark::State& state)
{
    // The argument is evaluated before the call, so the materials are built, and their temporary
    // device scope has ended, before the run opens its own.
    RegenerateOneOfFourOutputs(state, FourOutputBenchMaterials()[0]);
}
BENCHMARK(ProceduralOneOfFour512_AlteredOutputOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProceduralOneOfFour512_ReadableRegeneratesAll(benchmark::State& state)
{
    RegenerateOneOfFourOutputs(state, FourOutputBenchMaterials()[1]);
}
BENCHMARK(ProceduralOneOfFour512_ReadableRegeneratesAll)->Unit(benchmark::kMillisecond)->UseRealTime();
}
