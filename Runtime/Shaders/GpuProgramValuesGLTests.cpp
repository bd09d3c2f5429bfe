// ARB and GLSL programs on the OpenGL device drawing with values the shader library's look-up
// chain prepared from a sheet: instance and value parameters, the fog variants' colours, and the
// instance built-ins and the property block each draw sets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGLTestFixture.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;

// Adds the shader library's start-up to the base fixture, and a two-draw scene that the ARB and
// GLSL tests share.
class GpuProgramsGL : public GpuProgramsGLTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base set-up has to be called by hand,
        // and it comes before the library starts.
        GpuProgramsGLTest::SetUp();
        Tintcraft::InitTintcraft();
    }

    // Two draws of one rectangle with different world matrices and tints, left at full tint and
    // right at half: the model-view-projection of each draw places it, the tint comes from its
    // own values. setPrograms prepares the programs from the sheet and sets them.
    template<class SetPrograms>
    void DrawTwoTintedHalves(const char* tintName, const ChannelAssigns& channels, SetPrograms setPrograms)
    {
        SetHalfDepthView();
        // Red and blue are full and green is 0. The tint's blue of 0 removes the blue, its red
        // scales the red, and any green in the result has to come from elsewhere than the vertex
        // colour.
        std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 0, 255);
        // Two triangles sharing the diagonal from corner 0 to corner 2; the 6 indices and 4
        // vertices are the counts passed to DrawVBO below.
        VBO* vbo = MakeVBO(vertices, { 0, 1, 2, 0, 2, 3 });
        ClearTo(0, 0, 0, 1);
        PropertySheet sheet;
        const struct
        {
            // Scaling -1..1 by 0.5 and moving it by -0.5 gives -1..0, the left half; moving it by
            // 0.5 gives 0..1, the right half. The tests sample them at x 16 and 48.
            float scaleX, offsetX, tint;
        } draws[] = { { 0.5f, -0.5f, 1.0f }, { 0.5f, 0.5f, 0.5f } };
        for (const auto& draw : draws)
        {
            // The tint must be in the sheet before setPrograms prepares values from it. The world
            // matrix is set after the programs, so the draws land in the right halves only if the
            // model-view-projection is worked out at draw time.
            sheet.SetVector(FastPropertyName(tintName), draw.tint, 1.0f, 0.0f, 1.0f);
            setPrograms(sheet);
            SetWorld(draw.scaleX, draw.offsetX);
            vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }
};

TEST_F(GpuProgramsGL, ArbProgramsDrawWithTheirInstanceAndValueParameters)
{
    Program vertex = Make(kArbVertexProgram);
    Program fragment = Make(kArbFragmentProgram);
    ASSERT_TRUE(vertex.program->IsSupported());
    ASSERT_TRUE(fragment.program->IsSupported());
    // The parameters of ARB programs are declared by hand here. A 4x4 matrix takes four vectors,
    // so the first covers 0 to 3 and the view matrix starts at 4. The fragment program counts from
    // 0 on its own.
    vertex.params->AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    vertex.params->AddMatrixParam(4, "korva_MatrixV", 4, 4, -1, nullptr);
    fragment.params->AddVectorParam(0, kShaderParamFloat, 4, "_ArbTint", -1, nullptr);
    // Runs once per draw, so both programs are prepared again after each change of the tint.
    DrawTwoTintedHalves("_ArbTint", FixedFunctionChannels(), [&](const PropertySheet& sheet) {
        vertex.Prepare(sheet);
        fragment.Prepare(sheet);
        SetShaders(&vertex, &fragment);
    });
    // Green is 0.5 in both draws while red follows the tint, which tells the view matrix value
    // apart from the tint value.
    ExpectPixel(16, 32, 1.0f, 0.5f, 0.0f, 1.0f, "left draw: view element (2, 2) in green");
    ExpectPixel(48, 32, 0.5f, 0.5f, 0.0f, 1.0f, "right draw, tinted");
}

TEST_F(GpuProgramsGL, GlslProgramsDrawWithTheirInstanceAndValueParameters)
{
    Program program = Make(kGlslProgram);
    // Checks that guard a later dereference are ASSERTs, which end the test; the rest are EXPECTs,
    // which let it go on.
    ASSERT_NE(program.program, nullptr);
    ASSERT_TRUE(program.program->IsSupported());
    EXPECT_TRUE(program.output->perFogModeParamsEnabled);
    // An index of 0 or more shows that the program takes this matrix as an instance built-in, set
    // per draw. The parameters weren't added by hand as in the ARB test; they come from the
    // program.
    EXPECT_EQ(program.params->GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex >= 0, true);
    const GpuProgramParameters::ValueParameter* view = program.params->FindParam(FastPropertyName("korva_MatrixV"));
    ASSERT_NE(view, nullptr) << "the view matrix is an ordinary value";
    // The name index is the view matrix's built-in number with the top bit set; the cast makes the
    // comparison unsigned.
    EXPECT_EQ((uint32_t)view->m_Name.index, 0x80000000u | kShaderMatView);
    ASSERT_NE(program.output->channelAssigns, nullptr);
    // Refers to data held by the program's output, so program must outlive its use. The draws take
    // their vertex channels from here instead of the fixed-function set.
    const ChannelAssigns& channels = *program.output->channelAssigns;
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelColor);
    DrawTwoTintedHalves("_GlslTint", channels, [&](const PropertySheet& sheet) {
        program.Prepare(sheet);
        // No fragment program is passed, since one GLSL program holds both stages.
        SetShaders(&program, nullptr);
    });
    ExpectPixel(16, 32, 1.0f, 0.5f, 0.0f, 1.0f, "left draw");
    ExpectPixel(48, 32, 0.5f, 0.5f, 0.0f, 1.0f, "right draw, tinted");
}

TEST_F(GpuProgramsGL, FogVariantsGiveTheColourOfTheFogFormula)
{
    // Clip-space depth equals the vertex's z here, and both kinds fog by it.
    device->SetProjectionMatrix(Matrix4x4f::identity);
    const float depth = 0.5f;
    const struct
    {
        FogMode mode;
        float start, end, density;
        // The share of the object's colour that is left at depth 0.5: linear gives 0.5, exp gives
        // e^-0.5, about 0.607, and exp2 gives e^-(0.75 * 0.75), about 0.570. The three lie further
        // apart than the tolerance below, so a mix-up of modes fails.
        float factor;
    } fogs[] = {
        { kFogLinear, 0.0f, 1.0f, 0.0f, (1.0f - depth) / 1.0f },
        { kFogExp, 0.0f, 0.0f, 1.0f, std::exp(-1.0f * depth) },
        { kFogExp2, 0.0f, 0.0f, 1.5f, std::exp(-(1.5f * depth) * (1.5f * depth)) },
    };
    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, depth, 255, 255, 255);
    VBO* vbo = MakeVBO(vertices, { 0, 1, 2, 0, 2, 3 });
    for (const char* kind : { "ARB", "GLSL" })
    {
        const bool glsl = kind[0] == 'G';
        for (const auto& fog : fogs)
        {
            Program vertex = Make(glsl ? kGlslRed : kArbVertexPassThrough);
            // Made and prepared for both kinds, but set for ARB alone, as the GLSL program brings
            // its own fragment stage.
            Program fragment = Make(kArbFragmentRed);
            GfxFogParams params;
            params.mode = fog.mode;
            // Blue fog over a red object puts the factor in the red channel and its complement in
            // blue.
            params.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
            params.start = fog.start;
            params.end = fog.end;
            params.density = fog.density;
            device->EnableFog(params);
            PropertySheet sheet;
            // Declared outside the branch because vertex.params may point at it until the draw is
            // done.
            GpuProgramParameters variantParams;
            if (glsl)
            {
                // The device keeps a parameter list per fog mode; the variant fills its own.
                GlslGpuProgram* program = static_cast<GlslGpuProgram*>(vertex.program.get());
                // Fetches the program for this fog mode and fills variantParams with its
                // parameters. The name must differ from the one at 0, which shows that fog has a
                // program of its own.
                EXPECT_NE(program->GetGLProgram(fog.mode, variantParams), program->GetGLProgramName(0)) << kind << " fog " << fog.mode;
                // Has to happen before Prepare, so that the values are laid out for the variant
                // that draws.
                vertex.params = &variantParams;
            }
            vertex.Prepare(sheet);
            fragment.Prepare(sheet);
            SetShaders(&vertex, glsl ? nullptr : &fragment);
            ClearTo(0, 0, 0, 1);
            vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
            const std::array<int, 4> pixel = Pixel(32, 32);
            // For exp fog, red is about 154.7 and blue about 100.3 out of 255. The margin of 2.5
            // leaves room for rounding to 8 bits and for shader precision.
            EXPECT_NEAR(pixel[0], fog.factor * 255.0f, 2.5f) << kind << " fog " << fog.mode;
            EXPECT_NEAR(pixel[2], (1.0f - fog.factor) * 255.0f, 2.5f) << kind << " fog " << fog.mode;
            // Done while both programs still exist; they are destroyed at the end of this pass.
            device->UnbindObjects();
        }
    }
    device->DisableFog();
}

TEST_F(GpuProgramsGL, EachDrawSetsTheInstanceBuiltinsAndThePropertyBlock)
{
    // The sum isn't meant as a sensible position. It makes each built-in contribute to the output,
    // so the linker keeps them and their values can be read back by name.
    Program program = Make(
        "!!GLSL\n#ifdef VERTEX\n"
        "uniform mat4 glstate_matrix_mvp; uniform mat4 glstate_matrix_modelview0; uniform mat4 _Object2World; uniform mat4 _World2Object;\n"
        "uniform vec4 korva_Scale;\n"
        "void main() { gl_Position = glstate_matrix_mvp * gl_Vertex + glstate_matrix_modelview0 * gl_Vertex + _Object2World * gl_Vertex + _World2Object * gl_Vertex + korva_Scale; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform vec4 _BlockTint;\nvoid main() { gl_FragColor = _BlockTint; }\n#endif\n");
    ASSERT_TRUE(program.program->IsSupported());
    EXPECT_EQ(program.params->GetValueParamsInBufferOrder().size(), 1u) << "only the tint is a value";
    // The sheet stays empty, so the tint read back at the end can't come from it and must come
    // from the property block.
    PropertySheet sheet;
    program.Prepare(sheet);
    SetShaders(&program, nullptr);

    device->SetNormalizationBackface(kNormalizationScale, false);
    // The inverse of the world scale of 2 set just below; the two have to match for the expected
    // inverse matrix to hold.
    device->SetInverseScale(0.5f);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    // Overwrites the diagonal after the translation, giving a uniform scale of 2 with an x offset
    // of 0.25.
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = 2.0f;
    device->SetWorldMatrix(world.GetPtr());
    MaterialPropertyBlock block;
    const float tint[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
    block.AddProperty(FastPropertyName("_BlockTint"), tint, 1, 4, 1);
    device->SetMaterialProperties(block);

    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 255, 255);
    VBO* vbo = MakeVBO(vertices, { 0, 1, 2, 0, 2, 3 });
    vbo->DrawVBO(*program.output->channelAssigns, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(device->GetMaterialProperties().GetProperties().size(), 0u) << "the block is used up by the draw";

    // Uniform values are kept in the program object, so they can still be read by its name after
    // the draw.
    const GLuint name = static_cast<GpuProgramGL*>(program.program.get())->GetGLProgramName(0);
    auto uniform = [name](const char* uniformName, int count) {
        // glGetUniformfv writes as many floats as the uniform has, up to 16 for a mat4, so the
        // buffer has that size first and is cut to count afterwards.
        std::vector<float> values(16, 0.0f);
        glGetUniformfv(name, glGetUniformLocation(name, uniformName), values.data());
        values.resize((size_t)count);
        return values;
    };
    auto floats = [](const Matrix4x4f& matrix) { return std::vector<float>(matrix.GetPtr(), matrix.GetPtr() + 16); };
    EXPECT_EQ(uniform("_Object2World", 16), floats(world));
    // The inverse is of the world matrix with its scale taken out, as rescaled normals need.
    Matrix4x4f unscaled = world;
    // Halves the 3x3 part and leaves the translation alone: the diagonal goes from 2 to 1 and x
    // stays 0.25. The inverse then moves x by -0.25, where inverting the scaled matrix would give
    // 0.5 on the diagonal and -0.125.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            unscaled.Get(row, column) *= 0.5f;
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(unscaled.GetPtr(), inverse.GetPtr());
    EXPECT_EQ(uniform("_World2Object", 16), floats(inverse));
    // The inverse scale arrives in the fourth component, the others being 0.
    EXPECT_EQ(uniform("korva_Scale", 4), (std::vector<float>{ 0.0f, 0.0f, 0.0f, 0.5f }));
    Matrix4x4f modelView, mvp;
    // View times world first, then projection times that result. The comparisons are exact and
    // float products depend on grouping, so the order of the multiplications matters.
    MultiplyMatrices4x4(&device->GetBuiltinParamValues().GetMatrixParam(kShaderMatView), &world, &modelView);
    MultiplyMatrices4x4(&device->GetBuiltinParamValues().GetMatrixParam(kShaderMatProj), &modelView, &mvp);
    EXPECT_EQ(uniform("glstate_matrix_modelview0", 16), floats(modelView));
    EXPECT_EQ(uniform("glstate_matrix_mvp", 16), floats(mvp));
    EXPECT_EQ(uniform("_BlockTint", 4), std::vector<float>(tint, tint + 4));
}
