// The cost of the down-scaled full-screen path: a frame rendered off screen at 640 x 512 with
// anti-aliasing 4, resolved and stretched over the display at present, against the same frame
// rendered and presented straight into the window at the display's size, in the same run. Each
// iteration draws, presents and waits for the renderer. Needs a display (Xvfb). Each runs in a
// child process of the benchmark program: a resolution switch replaces the main GL context, and
// the benchmarks after it would draw on the replacement. Within the child a run still leaves a
// small window without the off-screen buffer or multisampling, the quality settings and the
// device current before it.
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Framework/BenchmarkChildProcess.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
// The window a run leaves: the size of the view the drawing benchmarks use.
const int kLeftWindowSize = 64;

struct FullScreenBench
{
    QualitySettings* quality = nullptr;
    ScreenManagerOSXStandalone* screen = nullptr;
    GfxDevice* device = nullptr;
    bool ready = false;

    FullScreenBench()
    {
        const char* display = getenv("DISPLAY");
        // The frames are drawn with GL calls on this thread.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (display == nullptr || display[0] == '\0' || !SelectGLContextBacking(&GetSDLContextBacking()) || !InitializeGfxDevice())
            return;
        device = &GetGfxDevice();
        quality = KORVA_NEW(QualitySettings, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        quality->Reset();
        screen = KORVA_NEW(ScreenManagerOSXStandalone, kMemManager)();
        SetScreenManager(screen);
        ready = true;
    }
};

FullScreenBench& GetBench()
{
    static FullScreenBench bench;
    return bench;
}

// A frame's rendering: every buffer cleared and a triangle over most of the view.
void RenderFrame(int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, gDefaultFBOGL);
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.5f, 0.0f);
    glVertex2f(-0.9f, -0.9f);
    glVertex2f(0.9f, -0.9f);
    glVertex2f(0.0f, 0.9f);
    glEnd();
}

// One run's full-screen state, taken back when the run ends.
struct FullScreenRun
{
    // Made first: the device and threading mode before the benchmark's first run are the ones
    // to give back.
    BenchmarkIsolation::Scope isolation;
    GfxThreadingMode threadingMode = g_ForcedGfxThreadingMode;
    FullScreenBench& bench = GetBench();

    FullScreenRun()
    {
        // What the benchmark keeps from run to run is not the run's to destroy.
        isolation.Begin();
        if (!bench.ready)
            return;
        SetGfxDevice(bench.device);
        bench.quality->SetAntiAliasing(4);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, bench.quality);
    }

    ~FullScreenRun()
    {
        if (bench.ready)
        {
            bench.quality->SetAntiAliasing(0);
            bench.screen->SetResolutionImmediate(kLeftWindowSize, kLeftWindowSize, false, 0);
        }
        g_ForcedGfxThreadingMode = threadingMode;
    }
};

void RunFullScreenFrames(benchmark::State& state, int width, int height)
{
    FullScreenRun run;
    FullScreenBench& bench = run.bench;
    if (!bench.ready)
    {
        state.SkipWithError("no display: run the benchmarks under Xvfb");
        return;
    }
    if (!bench.screen->SetResolutionImmediate(width, height, true, 0))
    {
        state.SkipWithError("the full-screen switch failed");
        return;
    }
    for (auto _ : state)
    {
        RenderFrame(width, height);
        PresentContextGL(GetMainGraphicsContext());
        glFinish();
    }
    state.counters["offscreen"] = bench.screen->GetOffscreenFramebuffer() != 0 ? 1.0 : 0.0;
}

void BM_FullScreenFrameDownscaled(benchmark::State& state)
{
    RunFullScreenFrames(state, 640, 512);
}
benchmark::internal::Benchmark* const downscaledRegistration =
    BenchmarkIsolation::RegisterInChildProcess("BM_FullScreenFrameDownscaled", &BM_FullScreenFrameDownscaled)->Unit(benchmark::kMillisecond);

void BM_FullScreenFrameAtDisplaySize(benchmark::State& state)
{
    const CGRect display = CGDisplayBounds(0);
    RunFullScreenFrames(state, (int)display.size.x, (int)display.size.y);
}
benchmark::internal::Benchmark* const displaySizeRegistration =
    BenchmarkIsolation::RegisterInChildProcess("BM_FullScreenFrameAtDisplaySize", &BM_FullScreenFrameAtDisplaySize)->Unit(benchmark::kMillisecond);
}
