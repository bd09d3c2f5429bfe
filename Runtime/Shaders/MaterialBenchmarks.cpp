// A material's pass replayed from its cached display list against the same pass applied again
// through its shader at every draw, both on the recording test device, in the same run. The pass
// reads its blend, depth, cull and colour from the material's properties and has a texture stage.
#include <benchmark/benchmark.h>

#include <deque>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
const char kBenchShader[] = R"(Shader "Bench/Material" {
Properties {
  _MainTex ("Base", 2D) = "white" {}
  _Tint ("Tint", Color) = (1, 0.5, 0.25, 1)
  _Src ("Src", Float) = 5  _Dst ("Dst", Float) = 10  _Depth ("Depth", Float) = 1  _Cull ("Cull", Float) = 2
}
SubShader { Pass {
  Blend [_Src] [_Dst]  ZWrite [_Depth]  Cull [_Cull]  Color [_Tint]
  SetTexture [_MainTex] { combine texture * primary }
} } })";

// Makes the state objects and texture combiners the pass asks for, as a real device does.
class BenchDevice : public RecordingGfxDevice
{
public:
    BenchDevice() { m_IsThreadable = true; }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return &m_Blend.emplace_back(DeviceBlendState { state }); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return &m_Depth.emplace_back(DeviceDepthState { state }); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return &m_Raster.emplace_back(DeviceRasterState { state }); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return &m_Stencil.emplace_back(DeviceStencilState { state }); }
    TextureCombinersHandle CreateTextureCombiners(int, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override { return TextureCombinersHandle(&m_Combiners); }

private:
    std::deque<DeviceBlendState> m_Blend;
    std::deque<DeviceDepthState> m_Depth;
    std::deque<DeviceRasterState> m_Raster;
    std::deque<DeviceStencilState> m_Stencil;
    int m_Combiners = 0;
};

struct MaterialScene
{
    BenchDevice device;
    Korva::Material* material = nullptr;

    MaterialScene()
    {
        device.recordsDisplayLists = true;
        gGraphicsCaps.hasFixedFunction = true;
        SetGfxDevice(&device);
        // The registry and the classes stay as earlier benchmarks made them: their objects live on.
        if (Object::ClassIDToRTTI(kShaderClassID) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        if (GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        Tintcraft::InitTintcraft();
        ScriptMapper* registry = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
        // Made without awakening: its text is given next.
        Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        Object::AllocateAndAssignInstanceID(shader);
        pop_allocation_root();
        shader->SetScript(KorvaStr(kBenchShader));
        if (shader->IsSupported())
            material = Korva::Material::CreateMaterial(*shader, 0);
    }
};

MaterialScene& GetMaterialScene()
{
    static MaterialScene scene;
    // Other benchmarks make their own devices current.
    SetGfxDevice(&scene.device);
    return scene;
}

void SetPass(benchmark::State& state, bool allowRecording)
{
    MaterialScene& scene = GetMaterialScene();
    if (scene.material == nullptr)
    {
        state.SkipWithError("the pass does not parse");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.material->SetPass(0, 0, allowRecording));
        scene.device.trace.clear();
    }
}

void Material_SetPass_CachedReplay(benchmark::State& state)
{
    SetPass(state, true);
    state.counters["recordings"] = (double)GetMaterialScene().device.recordingsMade;
}
BENCHMARK(Material_SetPass_CachedReplay);

void Material_SetPass_AppliedDirectly(benchmark::State& state)
{
    SetPass(state, false);
}
BENCHMARK(Material_SetPass_AppliedDirectly);
}
