// The cost of applying a pass whose state blocks read 16 declared properties, with its cached
// device states (hit) and with a depth bias that changes every draw (miss), against setting the
// same resolved state objects and values on the OpenGL device directly, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Times four loops over one shared scene: ApplyPass with a fixed key, ApplyPass with a depth bias
// that changes on each iteration, and the two matching loops of plain device calls. The scene is
// built once, on first use. It ties sixteen state values to sheet properties, resolves them into
// device states and makes one raster state for each of the 200 biases. Each benchmark asks Ready
// before it touches the scene, because the constructor can stop early without a device or a
// supported pass.
const int kBiasCount = 200;

// The resolved pointer doubles as the ready flag: it stays null until the pass has passed its
// support check. It points at this object's own resolvedStates, so a copied scene would still
// point into the one it was copied from.
struct PassScene
{
    Tintcraft::Pass* pass = nullptr;
    Tintcraft::PropertySheet sheet;
    dynamic_array<int32_t> shaderList{ MemLabelId(kMemShaderId) };
    Tintcraft::FastPropertyName biasName;
    // A copy: the cache's entries move as it grows.
    Tintcraft::ShaderState::DeviceStates resolvedStates = {};
    const Tintcraft::ShaderState::DeviceStates* resolved = nullptr;
    // The entry at index i has depth bias i and otherwise equals the resolved raster state.
    std::vector<DeviceRasterState*> biasRasters;

    PassScene()
    {
        // Set before StartDevice, so that the threading mode is already chosen when the device
        // comes up.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!BenchmarkGL::StartDevice())
            return;
        Tintcraft::InitTintcraft();
        pass = KORVA_NEW(Tintcraft::Pass, kMemShader)(Tintcraft::Pass::kPassNormal);
        Tintcraft::ShaderState& state = pass->GetState();
        // This list and the initial array are paired by index and must keep the same length and
        // order. For example, index 10 gives cullMode the value 2 and index 11 gives depthBias the
        // value 0.
        Tintcraft::FloatVal* values[] = {
            &state.m_BlendDesc.srcBlend, &state.m_BlendDesc.dstBlend, &state.m_BlendDesc.srcBlendAlpha, &state.m_BlendDesc.dstBlendAlpha,
            &state.m_BlendDesc.blendOp, &state.m_BlendDesc.blendOpAlpha, &state.m_BlendDesc.colorMask, &state.m_BlendDesc.alphaTest,
            &state.m_DepthDesc.zWrite, &state.m_DepthDesc.zTest, &state.m_RasterDesc.cullMode, &state.m_RasterDesc.depthBias,
            &state.m_RasterDesc.slopeScaledDepthBias, &state.m_StencilDesc.readMask, &state.m_StencilDesc.writeMask,
            &state.m_StencilDesc.groups[Tintcraft::ShaderStencilStateDesc::kFrontFace].comparison,
        };
        const float initial[] = { 5, 10, 1, 0, 0, 0, 15, 0, 1, 4, 2, 0, 0, 255, 255, 8 };
        for (size_t i = 0; i < sizeof(initial) / sizeof(initial[0]); ++i)
        {
            // The index makes each name unique, so each state value reads its own property;
            // depthBias gets _BenchState11.
            const Tintcraft::FastPropertyName name(("_BenchState" + std::to_string(i)).c_str());
            *values[i] = Tintcraft::FloatVal::Property(name);
            sheet.SetFloat(name, initial[i]);
        }
        biasName = state.m_RasterDesc.depthBias.name;
        state.m_Color = Tintcraft::VectorVal(1.0f, 1.0f, 1.0f, 1.0f);
        pass->CollectPassChannels(&sheet);
        if (!pass->IsPassSupported(&sheet))
            return;
        // Fills the list of properties that Key() hashes, so it has to run before the first call
        // of Key() on the next line.
        state.FindPropsAffectingStateBlocks(&sheet, shaderList);
        resolvedStates = state.BuildDeviceStates(Key(), &sheet);
        resolved = &resolvedStates;
        GfxDevice& device = GetGfxDevice();
        for (int bias = 0; bias < kBiasCount; ++bias)
        {
            // Works on a copy of the resolved description, so the new states differ from it only
            // in the bias.
            GfxRasterState raster = resolved->raster->sourceState;
            raster.depthBias = bias;
            biasRasters.push_back(device.CreateRasterState(raster));
        }
    }

    // The key a material computes when its properties change.
    uint32_t Key() { return Tintcraft::ComputeStateBlockValuesHash(shaderList, &sheet); }

    // Needs resolved to be set. Blend, depth and stencil come from the resolved states, while the
    // raster state is a parameter so that the caller can change it on each draw.
    void SetDirectly(const DeviceRasterState* raster)
    {
        GfxDevice& device = GetGfxDevice();
        device.DisableFog();
        // The empty initialisers make each entry null: no stage gets a program, as for the
        // benchmarked pass, which has none either.
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        // The cast is unchecked and relies on the running device being a GfxThreadableDevice.
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, buffers);
        device.SetFFLighting(false, false, kColorMatDisabled);
        const float color[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        device.SetColor(color);
        device.SetBlendState(resolved->blend, 0.0f);
        device.SetDepthState(resolved->depth);
        device.SetRasterState(raster);
        device.SetStencilState(resolved->stencil, 0);
        device.SetTextureCombiners(pass->GetCombiners(), &sheet);
    }
};

PassScene& GetPassScene()
{
    // Constructed on the first call only, so StartDevice is called again below for later callers.
    static PassScene scene;
    BenchmarkGL::StartDevice();
    return scene;
}

bool Ready(benchmark::State& state, PassScene& scene)
{
    if (scene.resolved == nullptr)
    {
        state.SkipWithError("no OpenGL device or unsupported pass");
        return false;
    }
    return true;
}

void ApplyPass_CacheHit(benchmark::State& state)
{
    PassScene& scene = GetPassScene();
    if (!Ready(state, scene))
        return;
    // Resets the bias that the cache miss loop may have left in the sheet. This comes before
    // Key(), which hashes the sheet's values; the key is then reused, so no hashing is timed in
    // the loop.
    scene.sheet.SetFloat(scene.biasName, 0.0f);
    const uint32_t key = scene.Key();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.pass->ApplyPass(key, &scene.sheet));
}
// The initialiser registers the benchmark while the program's globals are being set up, before
// main runs.
benchmark::internal::Benchmark* const kApplyPass_CacheHitRegistration = BenchmarkIsolation::RegisterInChildProcess("ApplyPass_CacheHit", &ApplyPass_CacheHit);

void ApplyPass_CacheMiss(benchmark::State& state)
{
    PassScene& scene = GetPassScene();
    if (!Ready(state, scene))
        return;
    int bias = 0;
    for (auto _ : state)
    {
        // More distinct values than the cache holds: every draw builds its entry again.
        scene.sheet.SetFloat(scene.biasName, (float)bias);
        // Runs through 0 to 199 and wraps, since (199 + 1) % 200 is 0.
        bias = (bias + 1) % kBiasCount;
        // The key must be computed again after each SetFloat, so this loop's time includes the
        // property write and the hash.
        benchmark::DoNotOptimize(scene.pass->ApplyPass(scene.Key(), &scene.sheet));
    }
}
benchmark::internal::Benchmark* const kApplyPass_CacheMissRegistration = BenchmarkIsolation::RegisterInChildProcess("ApplyPass_CacheMiss", &ApplyPass_CacheMiss);

void ApplyPass_DirectDeviceCalls(benchmark::State& state)
{
    PassScene& scene = GetPassScene();
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        scene.SetDirectly(scene.resolved->raster);
}
benchmark::internal::Benchmark* const kApplyPass_DirectDeviceCallsRegistration = BenchmarkIsolation::RegisterInChildProcess("ApplyPass_DirectDeviceCalls", &ApplyPass_DirectDeviceCalls);

void ApplyPass_DirectDeviceCallsChangingBias(benchmark::State& state)
{
    PassScene& scene = GetPassScene();
    if (!Ready(state, scene))
        return;
    int bias = 0;
    for (auto _ : state)
    {
        // The index stays below kBiasCount, which is also the number of raster states the
        // constructor made.
        scene.SetDirectly(scene.biasRasters[bias]);
        bias = (bias + 1) % kBiasCount;
    }
}
benchmark::internal::Benchmark* const kApplyPass_DirectDeviceCallsChangingBiasRegistration = BenchmarkIsolation::RegisterInChildProcess("ApplyPass_DirectDeviceCallsChangingBias", &ApplyPass_DirectDeviceCallsChangingBias);
}
