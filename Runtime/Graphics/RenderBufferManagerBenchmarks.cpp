// A frame's temporary render textures through the pool against creating and releasing the same
// render textures directly, both drawing into device surfaces on the OpenGL device.
#include <benchmark/benchmark.h>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
const int kTexturesPerFrame = 16;

// Objects and a device for the run; both benchmarks share them.
bool EnsurePoolBenchmarkWorld()
{
    static bool ready = false;
    if (ready)
        return BenchmarkGL::StartDevice();
    // The registry and the classes stay as earlier benchmarks made them: their objects live on.
    if (Object::ClassIDToRTTI(kRenderTextureClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    if (!BenchmarkGL::StartDevice())
        return false;
    RenderBufferManager::InitRenderBufferManager();
    ready = true;
    return true;
}

void BM_RenderTexturesThroughThePool(benchmark::State& state)
{
    if (!EnsurePoolBenchmarkWorld())
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* taken[kTexturesPerFrame];
    for (auto _ : state)
    {
        for (int i = 0; i < kTexturesPerFrame; ++i)
        {
            // A reused texture keeps its surfaces; only new ones are made on the device.
            taken[i] = EnsureRenderTextureIsCreated(pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1));
        }
        for (int i = 0; i < kTexturesPerFrame; ++i)
            pool.ReleaseTempBuffer(taken[i]);
        pool.GarbageCollect(15);
    }
    pool.Cleanup();
}

void BM_RenderTexturesCreatedDirectly(benchmark::State& state)
{
    if (!EnsurePoolBenchmarkWorld())
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RenderTexture* made[kTexturesPerFrame];
    for (auto _ : state)
    {
        for (int i = 0; i < kTexturesPerFrame; ++i)
        {
            made[i] = CreateObjectFromCode<RenderTexture>();
            made[i]->SetWidth(64);
            made[i]->SetHeight(64);
            made[i]->Create();
        }
        for (int i = 0; i < kTexturesPerFrame; ++i)
            DestroySingleObject(made[i]);
    }
}
}

benchmark::internal::Benchmark* const kBM_RenderTexturesThroughThePoolRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_RenderTexturesThroughThePool", &BM_RenderTexturesThroughThePool);
benchmark::internal::Benchmark* const kBM_RenderTexturesCreatedDirectlyRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_RenderTexturesCreatedDirectly", &BM_RenderTexturesCreatedDirectly);
