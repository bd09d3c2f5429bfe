// The per-draw cost of a program's values: preparing the value buffer of a GLSL program with 20
// vector parameters from a material's sheet and applying it, against setting the same 20 values
// with plain glUniform4fv calls on the same program, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Shared by the shader text, the sheet, the plain values and both benchmarks, so the two sides set
// the same number of vectors.
const int kBenchParameterCount = 20;

// Set-up shared by both benchmarks. The constructor returns early when a step fails, which leaves
// locations empty and IsReady false.
struct ProgramValuesScene
{
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    Tintcraft::PropertySheet sheet;
    std::vector<uint8_t> values;
    std::vector<GLint> locations;
    float plainValues[kBenchParameterCount][4];

    ProgramValuesScene()
    {
        // Chosen before the device starts. The constructor and the plain benchmark call GL
        // directly, which needs the context current on this thread.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!BenchmarkGL::StartDevice())
            return;
        Tintcraft::InitTintcraft();
        std::string text = "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\n";
        // Starting from a zero vector lets each parameter be appended in the same way. Adding them
        // all into the output colour keeps each uniform active; an unused one could be dropped by
        // the linker and get location -1, which glUniform4fv ignores.
        std::string sum = "vec4(0.0)";
        for (int i = 0; i < kBenchParameterCount; ++i)
        {
            const std::string name = "_BenchParam" + std::to_string(i);
            text += "uniform vec4 " + name + ";\n";
            sum += " + " + name;
        }
        text += "void main() { gl_FragColor = " + sum + "; }\n#endif\n";
        program = CreateGpuProgram(text, output);
        if (program == nullptr || !program->IsSupported() || output.params == nullptr)
            return;
        const GLuint name = static_cast<GlslGpuProgram*>(program)->GetGLProgramName(0);
        for (int i = 0; i < kBenchParameterCount; ++i)
        {
            const std::string parameter = "_BenchParam" + std::to_string(i);
            // Gives each component its own number, for example parameter 2, component 3: (2 * 4 +
            // 3) * 0.01 = 0.11. The sheet and the plain array get the same values.
            for (int c = 0; c < 4; ++c)
                plainValues[i][c] = (float)(i * 4 + c) * 0.01f;
            sheet.SetVector(Tintcraft::FastPropertyName(parameter.c_str()), plainValues[i]);
            locations.push_back(glGetUniformLocation(name, parameter.c_str()));
        }
        // Sized once here, so the timed loop needn't allocate the buffer.
        values.resize((size_t)output.params->GetValuesSize());
        // glUniform4fv acts on the program in use, so the plain benchmark relies on this call.
        glUseProgram(name);
    }

    ~ProgramValuesScene()
    {
        if (program != nullptr)
            KORVA_DELETE(program, kMemShader);
    }

    // The location count reaches 20 only when the constructor got past its support check, so an
    // unsupported program is ruled out too.
    bool IsReady() const { return program != nullptr && output.params != nullptr && (int)locations.size() == kBenchParameterCount; }
};

ProgramValuesScene& GetProgramValuesScene()
{
    // Built on the first call and reused by later ones.
    static ProgramValuesScene scene;
    BenchmarkGL::StartDevice();
    return scene;
}

void ProgramValuesPerDraw_PrepareAndApply(benchmark::State& state)
{
    ProgramValuesScene& scene = GetProgramValuesScene();
    if (!scene.IsReady())
    {
        state.SkipWithError("no GLSL program");
        return;
    }
    for (auto _ : state)
    {
        // Both halves of the cost are timed: the sheet's values are written to the buffer, then
        // the buffer is applied to the program. Applying must come second, as it reads what was
        // just prepared.
        scene.output.params->PrepareValues(&scene.sheet, scene.values.data(), scene.values.data(), nullptr, nullptr);
        scene.program->ApplyGpuProgram(*scene.output.params, scene.values.data());
    }
    // One item is a whole set of 20 vectors, here and in the plain benchmark, so their item rates
    // compare directly.
    state.SetItemsProcessed(state.iterations());
}
benchmark::internal::Benchmark* const kProgramValuesPerDraw_PrepareAndApplyRegistration = BenchmarkIsolation::RegisterInChildProcess("ProgramValuesPerDraw_PrepareAndApply", &ProgramValuesPerDraw_PrepareAndApply);

void ProgramValuesPerDraw_PlainUniforms(benchmark::State& state)
{
    ProgramValuesScene& scene = GetProgramValuesScene();
    if (!scene.IsReady())
    {
        state.SkipWithError("no GLSL program");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kBenchParameterCount; ++i)
            glUniform4fv(scene.locations[(size_t)i], 1, scene.plainValues[i]);
        // A compiler barrier: memory counts as changed, so the values can't be assumed the same
        // from one iteration to the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
benchmark::internal::Benchmark* const kProgramValuesPerDraw_PlainUniformsRegistration = BenchmarkIsolation::RegisterInChildProcess("ProgramValuesPerDraw_PlainUniforms", &ProgramValuesPerDraw_PlainUniforms);
}
