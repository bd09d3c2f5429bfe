// What the render benchmarks that draw on a device discarding its calls share: the engine started
// for them, their renderers (which draw nothing, with the materials the benchmark gives them),
// their shaders made from text, and the check each run makes of the world it uses.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/DiscardingGfxDevice.h"

// No batch function draws this type: the batch renderer hands each one to Render, and the mesh
// renderer's never sees them.
class MaterialListRenderer : public BaseRenderer
{
public:
    MaterialListRenderer() : BaseRenderer(kRendererUnknown) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return (int)materials.size(); }
    PPtr<Korva::Material> GetMaterial(int index) const override { return materials[(size_t)index]; }

    std::vector<PPtr<Korva::Material> > materials;
};

// The device current, the engine's classes, the persistent manager and the shader library
// started where no earlier benchmark started them.
inline void StartEngineOnDiscardingDevice(DiscardingDevice& device)
{
    gGraphicsCaps.hasFixedFunction = true;
    SetGfxDevice(&device);
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr || Object::ClassIDToRTTI(kCameraClassID) == nullptr)
        StartEngineClasses();
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    Tintcraft::InitTintcraft();
}

inline Shader* MakeBenchmarkShader(const char* text)
{
    Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(shader);
    pop_allocation_root();
    shader->SetScript(KorvaStr(text));
    return shader;
}

// True with the world's device current; false, the run skipped, when its shaders did not parse.
template<class World>
bool UseReadyWorld(benchmark::State& state, World& world)
{
    if (!world.ready)
    {
        state.SkipWithError("the benchmark shaders do not parse");
        return false;
    }
    SetGfxDevice(&world.device);
    return true;
}
