// Test support for GPU programs on the OpenGL device: program texts of both kinds, a program
// with its creation output, its parameters and the values prepared for them, and a fixture that
// sets programs by stage and places the draws.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/MeshGLTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Tintcraft
{
class PropertySheet;
}

// Tests may edit GetGraphicsCaps(): SetUp keeps a copy and TearDown puts it back. Program objects
// held as locals in a test body are deleted before TearDown runs.
class GpuProgramsGLTest : public MeshGLTest
{
protected:
    // Takes the rows of two matrices from local parameters 0 to 3 and 4 to 7. Green is replaced by
    // element (2, 2) of the second one, so a drawn colour shows whether it arrived;
    // SetHalfDepthView makes that 0.5.
    static constexpr char kArbVertexProgram[] =
        "!!ARBvp1.0\n"
        "PARAM mvp[4] = { program.local[0..3] };\n"
        "PARAM view[4] = { program.local[4..7] };\n"
        "TEMP pos, col;\n"
        "DP4 pos.x, mvp[0], vertex.position;\n"
        "DP4 pos.y, mvp[1], vertex.position;\n"
        "DP4 pos.z, mvp[2], vertex.position;\n"
        "DP4 pos.w, mvp[3], vertex.position;\n"
        "MOV result.position, pos;\n"
        "MOV col, vertex.color;\n"
        "MOV col.y, view[2].z;\n"
        "MOV result.color, col;\n"
        "END\n";

    // The one local parameter multiplies the colour, so a tint shows in what is drawn.
    static constexpr char kArbFragmentProgram[] =
        "!!ARBfp1.0\n"
        "PARAM tint = program.local[0];\n"
        "MUL result.color, fragment.color, tint;\n"
        "END\n";

    // Does the work of the two ARB texts above in one source: green comes from
    // korva_MatrixV[2][2], and _GlslTint scales the result. The varying must be declared alike in
    // both stages for the link.
    static constexpr char kGlslProgram[] =
        "!!GLSL\n"
        "#ifdef VERTEX\n"
        "uniform mat4 glstate_matrix_mvp;\n"
        "uniform mat4 korva_MatrixV;\n"
        "varying vec4 color;\n"
        "void main() {\n"
        "  gl_Position = glstate_matrix_mvp * gl_Vertex;\n"
        "  color = vec4(gl_Color.r, korva_MatrixV[2][2], gl_Color.b, 1.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform vec4 _GlslTint;\n"
        "varying vec4 color;\n"
        "void main() {\n"
        "  gl_FragColor = color * _GlslTint;\n"
        "}\n"
        "#endif\n";

    // The colour as written; fog variants blend it.
    static constexpr char kGlslRed[] =
        "!!GLSL\n"
        "#ifdef VERTEX\n"
        "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "void main() {\n"
        "  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
        "}\n"
        "#endif\n";

    // Reads the matrix from the fixed-function state, so it needs no program parameters.
    static constexpr char kArbVertexPassThrough[] =
        "!!ARBvp1.0\n"
        "TEMP pos;\n"
        "DP4 pos.x, state.matrix.mvp.row[0], vertex.position;\n"
        "DP4 pos.y, state.matrix.mvp.row[1], vertex.position;\n"
        "DP4 pos.z, state.matrix.mvp.row[2], vertex.position;\n"
        "DP4 pos.w, state.matrix.mvp.row[3], vertex.position;\n"
        "MOV result.position, pos;\n"
        "END\n";

    static constexpr char kArbFragmentRed[] =
        "!!ARBfp1.0\n"
        "MOV result.color, { 1.0, 0.0, 0.0, 1.0 };\n"
        "END\n";

    // Programs come from the engine's allocator under the shader label.
    struct ProgramDeleter
    {
        void operator()(GpuProgram* program) const { KORVA_DELETE(program, kMemShader); }
    };

    // The creation output sits behind a pointer, so moving a Program, as Make's return may do,
    // leaves params valid.
    struct Program
    {
        std::unique_ptr<GpuProgram, ProgramDeleter> program;
        std::unique_ptr<CreateGpuProgramOutput> output = std::make_unique<CreateGpuProgramOutput>();
        // Not owned here; it points to the list obtained from output.
        GpuProgramParameters* params = nullptr;
        std::vector<uint8_t> values;

        // The values through the shader library's look-up chain, which must be started.
        void Prepare(const Tintcraft::PropertySheet& sheet)
        {
            // Resizing can move the storage, so pointers taken by an earlier SetShaders are not to
            // be used after it. The 16 bytes are room beyond the size the list reports.
            values.resize((size_t)params->GetValuesSize() + 16);
            params->PrepareValues(&sheet, values.data(), values.data(), nullptr, nullptr);
        }
    };

    void SetUp() override
    {
        MeshGLTest::SetUp();
        // Copied after the base set-up, so that the copy holds the values the test starts with.
        savedCaps = GetGraphicsCaps();
    }

    void TearDown() override
    {
        // The base class's TearDown comes last, with nothing bound and the original capabilities
        // back in place.
        device->UnbindObjects();
        GetGraphicsCaps() = savedCaps;
        MeshGLTest::TearDown();
    }

    Program Make(const char* text)
    {
        Program made;
        made.program.reset(CreateGpuProgram(text, *made.output));
        // A program whose creation left no list gets a new one, so params can be used for either
        // kind.
        made.params = made.output->params != nullptr ? made.output->params : &made.output->CreateParams();
        return made;
    }

    // Programs by stage, each with its parameters and prepared values.
    void SetShaders(Program* vertex, Program* fragment)
    {
        // A stage passed as null leaves null in its slot, which clears the program there. A GLSL
        // program covers both stages and can go in as the vertex one alone.
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        Program* stages[2] = { vertex, fragment };
        const ShaderType types[2] = { kShaderVertex, kShaderFragment };
        for (int i = 0; i < 2; ++i)
        {
            if (stages[i] == nullptr)
                continue;
            programs[types[i]] = stages[i]->program.get();
            params[types[i]] = stages[i]->params;
            buffers[types[i]] = stages[i]->values.data();
        }
        device->SetShadersThreadable(programs, params, buffers);
    }

    void SetWorld(float scaleX, float offsetX)
    {
        // Maps x to scaleX * x + offsetX: with 0.5 and 0.25, 1 becomes 0.75. The other axes stay.
        Matrix4x4f world = Matrix4x4f::identity;
        world.Get(0, 0) = scaleX;
        world.Get(0, 3) = offsetX;
        device->SetWorldMatrix(world.GetPtr());
    }

    // A view that halves z: its element (2, 2) is 0.5 and x and y are left alone.
    void SetHalfDepthView()
    {
        Matrix4x4f view = Matrix4x4f::identity;
        view.Get(2, 2) = 0.5f;
        device->SetViewMatrix(view.GetPtr());
    }

    GraphicsCaps savedCaps;
};
