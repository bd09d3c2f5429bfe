// A draw's property look-ups: 16 vectors through the chain (6 in the material's sheet, 5 in the
// global sheet, 5 built-ins) against the same 16 ids looked up in one std::unordered_map;
// read the pair as a ratio.
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
// Times the same 16 vector look-ups twice, once through the chain and once in a single hash map.
// LookupScene prepares the device, the library, both sheets and the map, and each benchmark builds
// its own scene ahead of the timed loop. The map is filled from the chain's answers, so both loops
// add up the same values.
const char* const kBuiltinNames[] = { "_Time", "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "korva_LightColor0" };

struct LookupScene
{
    RecordingGfxDevice device;
    Tintcraft::PropertySheet material;
    std::vector<Tintcraft::FastPropertyName> names;
    std::unordered_map<int, Vector4f> baseline;

    LookupScene()
    {
        // Set before any look-up, because the built-in values are read from the current device.
        SetGfxDevice(&device);
        Tintcraft::InitTintcraft();
        // A material and a global sheet of realistic size, most of it not asked for.
        for (int i = 0; i < 24; ++i)
        {
            const Tintcraft::FastPropertyName local(("_BenchMaterial" + std::to_string(i)).c_str());
            material.SetVector(local, (float)i, 0, 0, 1);
            // 6 names from here, 5 global ones and 5 built-ins make the 16.
            if (i < 6)
                names.push_back(local);
            const Tintcraft::FastPropertyName global(("_BenchGlobal" + std::to_string(i)).c_str());
            Tintcraft::g_GlobalProperties->SetVector(global, 0, (float)i, 0, 1);
            if (i < 5)
                names.push_back(global);
        }
        for (const char* builtin : kBuiltinNames)
            names.push_back(Tintcraft::FastPropertyName(builtin));
        for (const Tintcraft::FastPropertyName& name : names)
        {
            Tintcraft::shaderprops::PropertyLocation location;
            baseline[name.index] = *Tintcraft::shaderprops::GetVector(&material, name, location);
        }
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the device
    // still exists.
    ~LookupScene() { SetGfxDevice(nullptr); }
};

void BM_LookupChain16Properties(benchmark::State& state)
{
    LookupScene scene;
    for (auto _ : state)
    {
        float sum = 0;
        for (const Tintcraft::FastPropertyName& name : scene.names)
        {
            Tintcraft::shaderprops::PropertyLocation location;
            sum += Tintcraft::shaderprops::GetVector(&scene.material, name, location)->x;
        }
        // Makes the sum count as used; otherwise the look-ups could be optimised away.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LookupChain16Properties);

void BM_UnorderedMap16Properties(benchmark::State& state)
{
    LookupScene scene;
    for (auto _ : state)
    {
        float sum = 0;
        // The result of find is used unchecked because the scene put every one of these names in
        // the map.
        for (const Tintcraft::FastPropertyName& name : scene.names)
            sum += scene.baseline.find(name.index)->second.x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UnorderedMap16Properties);
}
