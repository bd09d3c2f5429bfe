// What a recorded display list saves the main thread: one shader pass with 32 vector values,
// of which 0, 8 or 32 come from global properties (and so are patched at every call), applied
// directly through the threaded client against calling its recorded list, in the same run on
// the same OpenGL context. The CPU column counts the main thread's own time per application.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kBenchValueCount = 32;
const int kBenchAppliesPerIteration = 100;

double BenchThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// A fragment program summing its 32 vector values.
std::string BenchProgramText()
{
    std::string text = "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\n";
    for (int i = 0; i < kBenchValueCount; ++i)
        text += Format("uniform vec4 _BenchDL%d;\n", i);
    text += "void main() {\n  vec4 sum = vec4(0.0);\n";
    for (int i = 0; i < kBenchValueCount; ++i)
        text += Format("  sum += _BenchDL%d;\n", i);
    text += "  gl_FragColor = sum;\n}\n#endif\n";
    return text;
}

// The threaded client with the pass, its material sheet holding the values that are not
// global, and the pass's recorded list; the device in place before comes back afterwards.
class BenchPassScene
{
public:
    explicit BenchPassScene(int patchedValues)
        : m_PreviousDevice(IsGfxDevice() ? &GetGfxDevice() : nullptr)
        , m_PreviousMode(GetGfxThreadingMode())
    {
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded, 0, nullptr);
        if (m_Device == nullptr)
            return;
        SetGfxDevice(m_Device);
        Tintcraft::InitTintcraft();
        // The material's own values come before the global ones: a fresh material decides
        // which values are patched, whatever earlier scenes left in the global sheet.
        for (int i = 0; i < kBenchValueCount; ++i)
        {
            const Tintcraft::FastPropertyName name(Format("_BenchDL%d", i).c_str());
            if (i < patchedValues)
                Tintcraft::g_GlobalProperties->SetVector(name, 0.01f * (float)i, 0.0f, 0.0f, 1.0f);
            else
                m_Material.SetVector(name, 0.0f, 0.01f * (float)i, 0.0f, 1.0f);
        }
        m_Pass = KORVA_NEW(Tintcraft::Pass, kMemShader)(Tintcraft::Pass::kPassNormal);
        Tintcraft::ShaderState& state = m_Pass->GetState();
        state.m_BlendDesc.srcBlend = Tintcraft::FloatVal(1.0f);
        state.m_BlendDesc.colorMask = Tintcraft::FloatVal(15.0f);
        ShaderErrors errors;
        Tintcraft::Program* program = KORVA_NEW(Tintcraft::Program, kMemShader)(1);
        program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)(BenchProgramText(), errors, nullptr), ShaderKeywordSet());
        m_Pass->SetProgram(kShaderVertex, program);
        program->Release();
        // The first use makes the states and the parameter list; then the recording.
        m_Pass->ApplyPass(0, &m_Material);
        if (m_Device->BeginRecording())
        {
            m_Pass->ApplyPass(0, &m_Material);
            m_Device->EndRecording(&m_List);
        }
        m_Device->FinishRendering();
    }

    ~BenchPassScene()
    {
        if (m_Device != nullptr)
        {
            if (m_List != nullptr)
                m_List->Release();
            m_Pass->Release();
            m_Device->FinishRendering();
            SetGfxDevice(m_PreviousDevice);
            KORVA_DELETE(m_Device, kMemGfxDevice);
        }
        SetGfxThreadingMode(m_PreviousMode);
    }

    bool IsReady() const { return m_Device != nullptr && m_List != nullptr; }
    GfxDevice& GetDevice() { return *m_Device; }
    void Apply() { m_Pass->ApplyPass(0, &m_Material); }
    void Call() { m_List->Call(); }

private:
    GfxDevice* m_PreviousDevice;
    GfxThreadingMode m_PreviousMode;
    GfxDevice* m_Device = nullptr;
    Tintcraft::PropertySheet m_Material;
    Tintcraft::Pass* m_Pass = nullptr;
    GfxDisplayList* m_List = nullptr;
};

template<bool useList>
void RunPassApplications(benchmark::State& state)
{
    const int patchedValues = (int)state.range(0);
    BenchPassScene scene(patchedValues);
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL device or no recording");
        return;
    }
    const double cpuStart = BenchThreadSeconds();
    for (auto _ : state)
    {
        for (int i = 0; i < kBenchAppliesPerIteration; ++i)
        {
            if (useList)
                scene.Call();
            else
                scene.Apply();
        }
        // The render thread keeps up; its work is not what is measured here.
        scene.GetDevice().FinishRendering();
    }
    const double cpuSeconds = BenchThreadSeconds() - cpuStart;
    state.counters["mainThreadUsPerApply"] = cpuSeconds * 1e6 / (double)(state.iterations() * kBenchAppliesPerIteration);
    state.SetItemsProcessed(state.iterations() * kBenchAppliesPerIteration);
}

void PassApplied_Direct(benchmark::State& state)
{
    RunPassApplications<false>(state);
}
BENCHMARK(PassApplied_Direct)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void PassApplied_RecordedListCall(benchmark::State& state)
{
    RunPassApplications<true>(state);
}
BENCHMARK(PassApplied_RecordedListCall)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
}
