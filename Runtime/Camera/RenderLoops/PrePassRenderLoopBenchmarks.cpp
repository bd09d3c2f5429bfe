// One frame of 200 balls before a wall, lit by eight point lights, on the OpenGL device: the
// deferred path (depth-normals, one light-volume pass per light, one final pass per object)
// against the forward path (a base pass per object and an additive pass per light that reaches
// it), in the same run on the same scene. Read the pair as a ratio: deferred time / forward time.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneFixture.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
const int kFrameSize = 256;
const int kColumns = 20;
const int kRows = 10;
const int kPointLightCount = 8;

struct LitFrameWorld
{
    LitSceneFixture scene;
    GfxDevice* device = nullptr;
    std::string failure;

    LitFrameWorld()
    {
        // Other benchmarks put their own devices in place; this one keeps the GL device it finds or makes.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!BenchmarkGL::StartDevice())
        {
            failure = "no OpenGL context";
            return;
        }
        device = &GetGfxDevice();
        if (!GetGraphicsCaps().hasPrePassRenderLoop)
        {
            failure = "the device has no deferred path";
            device = nullptr;
            return;
        }
        const std::string contents = "/tmp/KorvaBenchmarks_LitFrame_" + std::to_string(getpid());
        const std::vector<Behaviour*> before = LightsAndCameras();
        if (!scene.Start(contents, kFrameSize, kPointLightCount, false) || !Build())
        {
            failure = scene.Failure();
            device = nullptr;
            return;
        }
        for (Behaviour* behaviour : LightsAndCameras())
            if (std::find(before.begin(), before.end(), behaviour) == before.end())
                ours.push_back(behaviour);
    }

    // Every light and camera of the program: the benchmarks before this one leave theirs.
    static std::vector<Behaviour*> LightsAndCameras()
    {
        std::vector<Behaviour*> found;
        for (int classID : { kLightClassID, kCameraClassID })
        {
            dynamic_array<Object*, alignof(Object*)> objects(kMemTempAlloc);
            Object::FindObjectsOfType(classID, &objects, false);
            for (Object* object : objects)
                found.push_back(static_cast<Behaviour*>(object));
        }
        return found;
    }

    std::vector<Behaviour*> ours;

    bool Build()
    {
        Korva::Material* material = scene.MakeLitMaterial();
        if (material == nullptr)
            return false;
        scene.MakeCamera(Vector3f(0.0f, 0.0f, -12.0f), 0.5f, 60.0f);
        if (!scene.AddMeshObject("Wall", "Cube.fbx", Vector3f(0.0f, 0.0f, 8.0f), Vector3f(40.0f, 40.0f, 1.0f), material))
            return false;
        // 200 balls in a 20 x 10 grid filling the view.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                const Vector3f position(-9.5f + column, -4.5f + row, 0.0f);
                if (!scene.AddMeshObject("Ball", "New-Sphere.fbx", position, Vector3f(0.8f, 0.8f, 0.8f), material))
                    return false;
            }
        // Eight point lights over the grid, each reaching about a quarter of it.
        for (int i = 0; i < kPointLightCount; ++i)
        {
            StoredLight lamp;
            lamp.type = kLightPoint;
            lamp.color = ColorRGBAf(0.3f + 0.1f * (float)(i % 4), 0.5f, 1.0f - 0.1f * (float)i, 1.0f);
            lamp.intensity = 1.0f;
            lamp.range = 6.0f;
            const Vector3f position(-7.5f + 5.0f * (float)(i % 4), i < 4 ? -2.5f : 2.5f, -1.5f);
            if (!scene.AddLight(lamp, position, Quaternionf::identity))
                return false;
        }
        RenderManager::UpdateAllRenderers();
        return true;
    }
};

LitFrameWorld& World()
{
    static LitFrameWorld world;
    return world;
}

void RenderLitFrame(benchmark::State& state, int path)
{
    LitFrameWorld& world = World();
    if (world.device == nullptr)
    {
        state.SkipWithError(world.failure.c_str());
        return;
    }
    SetGfxDevice(world.device);
    // Other benchmarks' lights and cameras sit out this one's frames, and come back after.
    struct StrayLightsAndCameras
    {
        std::vector<Behaviour*> disabled;
        explicit StrayLightsAndCameras(const std::vector<Behaviour*>& ours)
        {
            for (Behaviour* behaviour : LitFrameWorld::LightsAndCameras())
                if (behaviour->GetEnabled() && std::find(ours.begin(), ours.end(), behaviour) == ours.end())
                {
                    behaviour->SetEnabled(false);
                    disabled.push_back(behaviour);
                }
        }
        ~StrayLightsAndCameras()
        {
            for (Behaviour* behaviour : disabled)
                behaviour->SetEnabled(true);
        }
    } strays(world.ours);
    // One frame first: shaders compile and temporary targets are made on first use.
    // The lit share of the frame, counted once, shows that both paths drew the same scene.
    world.scene.RenderFrame(path);
    std::vector<uint8_t> image;
    int litPixels = 0;
    if (world.scene.CaptureFrame(image))
        for (size_t i = 0; i < image.size(); i += 4)
            litPixels += image[i] + image[i + 1] + image[i + 2] > 90 ? 1 : 0;
    state.counters["litShare"] = (double)litPixels / (kFrameSize * kFrameSize);
    for (auto _ : state)
    {
        world.scene.RenderFrame(path);
        glFinish();
    }
    state.counters["objects"] = (double)(kColumns * kRows);
    state.counters["pointLights"] = (double)kPointLightCount;
}

void LitFrame_Deferred(benchmark::State& state)
{
    RenderLitFrame(state, kRenderPathPrePass);
}
benchmark::internal::Benchmark* const kLitFrame_DeferredRegistration = BenchmarkIsolation::RegisterInChildProcess("LitFrame_Deferred", &LitFrame_Deferred)->Unit(benchmark::kMillisecond);

void LitFrame_ForwardBaseline(benchmark::State& state)
{
    RenderLitFrame(state, kRenderPathForward);
}
benchmark::internal::Benchmark* const kLitFrame_ForwardBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("LitFrame_ForwardBaseline", &LitFrame_ForwardBaseline)->Unit(benchmark::kMillisecond);
}
