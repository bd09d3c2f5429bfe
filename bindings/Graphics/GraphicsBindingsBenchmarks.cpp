// The cost of drawing from script: a frame of 500 Graphics.DrawMeshNow calls of one 1,000-triangle
// mesh after one Material.SetPass, made in C# on the OpenGL device, against the same 500 draws
// made with glDrawElements from one vertex and one index buffer object after the same pass, on the
// same context in the same run, glFinish included in both.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Both sides use this count: the script receives it as an argument, the GL loop runs to it, and
// the items processed are iterations times 500.
const int kDrawsPerFrame = 500;
// 25 x 20 quads of two triangles in a corner of the view a few pixels wide, so that the
// software rasteriser's fill does not hide the cost of the calls.
const int kColumns = 25;
const int kRows = 20;

const char kShaderText[] =
    "Shader \"Bench/Solid\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
    "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } } } Fallback Off }";

// The cast is unchecked, so classID must be the ID of T itself.
template<class T>
T* ProduceForBench(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Built once and then only drawn from. The constructor returns early at the first thing that is
// missing and leaves ready false, so the other members may be used only when ready is true.
// Nothing here is released: the scene lasts as long as the process.
struct ScriptDrawScene
{
    bool ready = false;
    Korva::Material* material = nullptr;
    MonoMethod* drawFrame = nullptr;
    MonoObject* scriptMaterial = nullptr;
    MonoObject* scriptMesh = nullptr;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;

    ScriptDrawScene()
    {
        MonoClass* loop = BenchmarkScripts::AssemblyClass("GraphicsBindingScripts.dll", "GraphicsBindingScripts", "DrawLoop");
        if (loop == nullptr)
            return;
        // The 3 is the parameter count and must match the arguments array in DrawFromScript.
        drawFrame = mono_class_get_method_from_name(loop, "DrawFrame", 3);
        if (drawFrame == nullptr || !BenchmarkGL::StartDevice())
            return;
        Tintcraft::InitTintcraft();
        Shader* shader = ProduceForBench<Shader>(kShaderClassID);
        shader->SetScript(KorvaStr(kShaderText));
        if (!shader->IsSupported())
            return;
        material = Korva::Material::CreateMaterial(*shader, 0);

        std::vector<Vector3f> positions;
        // The bounds are inclusive because 25 columns need 26 vertices and 20 rows need 21, which
        // makes 546 positions.
        for (int y = 0; y <= kRows; ++y)
            for (int x = 0; x <= kColumns; ++x)
                positions.push_back(Vector3f(-1.0f + 0.1f * (float)x / kColumns, -1.0f + 0.1f * (float)y / kRows, 0.0f));
        std::vector<uint32_t> indices;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
            {
                // Rows are kColumns + 1 vertices apart. The first quad has corner 0 and above 26,
                // giving triangles 0, 1, 26 and 1, 27, 26.
                const uint32_t corner = (uint32_t)(y * (kColumns + 1) + x);
                const uint32_t above = corner + kColumns + 1;
                indices.insert(indices.end(), { corner, corner + 1, above, corner + 1, above + 1, above });
            }
        Mesh* mesh = ProduceForBench<Mesh>(kMeshClassID);
        mesh->SetVertices(positions.data(), (unsigned int)positions.size());
        if (!mesh->SetIndices(indices.data(), (unsigned int)indices.size(), 0, kPrimitiveTriangles))
            return;

        // The baseline's buffers hold the same vertices and the same 16-bit indices.
        std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
        // 500 quads of six indices make 3,000. The largest index is 545, so narrowing to 16 bits
        // loses nothing.
        indexCount = (GLsizei)shortIndices.size();
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(positions.size() * sizeof(Vector3f)), positions.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(shortIndices.size() * sizeof(uint16_t)), shortIndices.data(), GL_STATIC_DRAW);
        // While a buffer is bound, GL reads pointer arguments as offsets into it, so neither
        // binding may leak into later drawing.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        scriptMaterial = Scripting::ScriptingWrapperFor(material);
        scriptMesh = Scripting::ScriptingWrapperFor(mesh);
        if (scriptMaterial == nullptr || scriptMesh == nullptr)
            return;
        // The garbage collector does not see the pointers kept in this native object. The pinned
        // handles keep both wrappers alive and at the same address for every later invoke.
        mono_gchandle_new(scriptMaterial, true);
        mono_gchandle_new(scriptMesh, true);
        ready = true;
    }

    bool DrawFromScript()
    {
        int count = kDrawsPerFrame;
        // Objects are passed as they are, while the int goes by address, as mono_runtime_invoke
        // expects for value types.
        void* arguments[] = { scriptMaterial, scriptMesh, &count };
        MonoObject* exception = nullptr;
        MonoObject* drawn = mono_runtime_invoke(drawFrame, nullptr, arguments, &exception);
        // The result is a boxed bool. It may be unboxed only once the exception and null checks
        // have passed.
        return exception == nullptr && drawn != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(drawn)) != 0;
    }

    bool DrawWithGL()
    {
        if (material->SetPass(0, 0, true) == nullptr)
            return false;
        GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // With this buffer bound, the null index pointer in glDrawElements means offset 0 in the
        // buffer, not client memory.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vector3f), nullptr);
        for (int i = 0; i < kDrawsPerFrame; ++i)
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return true;
    }
};

// The scene is built at the first call, not while the program loads, so registering the benchmarks
// needs no GL context.
ScriptDrawScene& GetScriptDrawScene()
{
    static ScriptDrawScene scene;
    return scene;
}

void RunScriptDrawBench(benchmark::State& state, bool fromScript)
{
    ScriptDrawScene& scene = GetScriptDrawScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context or the script assemblies are not built");
        return;
    }
    GfxDevice& device = BenchmarkGL::UseView();
    for (auto _ : state)
    {
        if (!(fromScript ? scene.DrawFromScript() : scene.DrawWithGL()))
        {
            // SkipWithError does not leave a range-based loop by itself, hence the break. Control
            // still reaches the state reset below.
            state.SkipWithError("the pass or a draw failed");
            break;
        }
        // Inside the timed loop, so that a frame's time includes executing the draws and not just
        // queueing them.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
    // The baseline changes bindings and client state with raw GL calls that do not go through the
    // device, so state it has cached may no longer hold.
    device.InvalidateState();
}

void ScriptDrawMeshNow500_Script(benchmark::State& state)
{
    RunScriptDrawBench(state, true);
}
// Initialising this constant is what registers the benchmark; the pointer itself is not read
// afterwards.
benchmark::internal::Benchmark* const kScriptDrawMeshNow500_ScriptRegistration = BenchmarkIsolation::RegisterInChildProcess("ScriptDrawMeshNow500_Script", &ScriptDrawMeshNow500_Script)->Unit(benchmark::kMillisecond);

void ScriptDrawMeshNow500_GLDrawElementsBaseline(benchmark::State& state)
{
    RunScriptDrawBench(state, false);
}
benchmark::internal::Benchmark* const kScriptDrawMeshNow500_GLDrawElementsBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("ScriptDrawMeshNow500_GLDrawElementsBaseline", &ScriptDrawMeshNow500_GLDrawElementsBaseline)->Unit(benchmark::kMillisecond);
}
