// ARB and GLSL programs on the OpenGL device: the shader level they need, how GLSL compiler
// output, uniforms, samplers and attributes are taken in, their fog code, the environment
// parameters and program kinds they switch, and the variants and lists of their subprograms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PlatformDependent/Linux/GLExtensions.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GLCallLog.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslUtilities.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGLTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"

using Tintcraft::FastPropertyName;

// The alias gives the suite its name without "Test", since TEST_F uses its first argument for both
// the fixture class and the suite.
typedef GpuProgramsGLTest GpuProgramsGL;

// The ARB text already asks for fog, and the GLSL text opens its fragment stage with "#ifndef
// VERTEX", so the search for "#ifdef FRAGMENT" finds nothing. In both cases GetGLProgram has to
// hand out the program of slot 0 and mark the mode as failed.
TEST_F(GpuProgramsGL, TextsThatCannotTakeFogKeepTheProgramAsWritten)
{
    Program arb = Make("!!ARBfp1.0\nOPTION ARB_fog_exp;\nMOV result.color, fragment.color;\nEND\n");
    ArbGpuProgram* arbProgram = static_cast<ArbGpuProgram*>(arb.program.get());
    ASSERT_TRUE(arbProgram->IsSupported());
    EXPECT_EQ(arbProgram->GetGLProgram(kFogLinear), arbProgram->GetGLProgramName(0));
    EXPECT_TRUE(arbProgram->IsPatchFailed(kFogLinear));
    // The failed mode's own slot stays 0, so the name is not held in two slots.
    EXPECT_EQ(arbProgram->GetGLProgramName(kFogLinear), 0u);

    Program glsl = Make(
        "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
        "#ifndef VERTEX\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    GlslGpuProgram* glslProgram = static_cast<GlslGpuProgram*>(glsl.program.get());
    ASSERT_TRUE(glslProgram->IsSupported());
    GpuProgramParameters params;
    for (FogMode fog : { kFogLinear, kFogExp, kFogExp2 })
    {
        EXPECT_EQ(glslProgram->GetGLProgram(fog, params), glslProgram->GetGLProgramName(0));
        EXPECT_TRUE(glslProgram->IsPatchFailed(fog));
    }
}

// The "3.0-" prefix raises the level a program needs and is not part of the kept source text. The
// capabilities are edited to stand on either side of that level; the fixture puts them back.
TEST_F(GpuProgramsGL, ShaderModel3ArbProgramsNeedShaderLevel30)
{
    GetGraphicsCaps().shaderLevel = 30;
    Program level3 = Make("3.0-!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
    EXPECT_TRUE(level3.program->IsSupported());
    EXPECT_EQ(level3.program->GetProgramLevel(), 3);
    EXPECT_EQ(level3.program->GetImplType(), kShaderImplARBFragment);
    EXPECT_EQ(static_cast<GpuProgramGL*>(level3.program.get())->GetSourceText().compare(0, 10, "!!ARBfp1.0"), 0);

    GetGraphicsCaps().shaderLevel = 20;
    // A refusal for the level is not a compile error: the program has no GL name, yet nothing is
    // counted in the log, neither for it nor for the plain one.
    TestLogCapture log;
    Program refused = Make("3.0-!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n");
    EXPECT_FALSE(refused.program->IsSupported());
    EXPECT_EQ(static_cast<GpuProgramGL*>(refused.program.get())->GetGLProgramName(0), 0u);
    Program plain = Make(kArbFragmentRed);
    EXPECT_EQ(plain.program->GetProgramLevel(), 2);
    EXPECT_EQ(log.Count("ARB shader compile error"), 0);

    // A second capture, so that the failure below is counted apart from the texts above.
    TestLogCapture badLog;
    Program bad = Make("!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n");
    EXPECT_FALSE(bad.program->IsSupported());
    EXPECT_EQ(badLog.Count("ARB shader compile error: "), 1);
}

TEST(GlslErrors, CompilerLogsTakeTheLineInTheFirstParentheses)
{
    const struct
    {
        const char* log;
        GLSLErrorType type;
        const char* message;
        int line;
    } cases[] = {
        { "0(12) : error C0000: syntax error", kErrorCompileFragmentShader, "GLSL Error in Fragment Shader: 0(12) : error C0000: syntax error", 12 },
        { "ERROR: 0:7: 'x' undeclared", kErrorCompileVertexShader, "GLSL Error in Vertex Shader: ERROR: 0:7: 'x' undeclared", 0 },
        { "x) and (5", kErrorCompileVertexShader, "GLSL Error in Vertex Shader: x) and (5", 0 },
        { "error (3) at link", kErrorLinkProgram, "GLSL Error while linking: error (3) at link", 0 },
    };
    for (const auto& row : cases)
    {
        ShaderErrors errors;
        OutputGLSLShaderError(row.log, row.type, errors);
        ASSERT_EQ(errors.GetErrors().size(), 1u) << row.log;
        EXPECT_EQ(errors.GetErrors().begin()->message, row.message);
        EXPECT_EQ(errors.GetErrors().begin()->line, row.line) << row.log;
        EXPECT_FALSE(errors.GetErrors().begin()->warning);
    }
}

// Three places where a build can stop: fragment compile, vertex compile and link. Each has to
// leave a program object that is unsupported and exactly one error, so a failed compile must not
// be followed by a link error as well.
TEST_F(GpuProgramsGL, CompileAndLinkFailuresAreReportedAndMakeTheProgramUnsupported)
{
    const struct
    {
        const char* text;
        const char* prefix;
    } cases[] = {
        { "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = ; }\n#endif\n", "GLSL Error in Fragment Shader: " },
        { "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n", "GLSL Error in Vertex Shader: " },
        // The fragment stage has no main: both compile, the link fails.
        { "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\nvec4 helper() { return vec4(1.0); }\n#endif\n", "GLSL Error while linking: " },
    };
    for (const auto& row : cases)
    {
        Program program = Make(row.text);
        ASSERT_NE(program.program, nullptr);
        EXPECT_FALSE(program.program->IsSupported()) << row.prefix;
        ASSERT_NE(program.output->errors, nullptr);
        ASSERT_EQ(program.output->errors->GetErrors().size(), 1u) << row.prefix;
        const ShaderErrors::ShaderError& error = *program.output->errors->GetErrors().begin();
        // Only the prefix is compared, as the rest is the driver's wording.
        EXPECT_EQ(error.message.compare(0, strlen(row.prefix), row.prefix), 0) << error.message;
        // Index 11 is the first letter after "GLSL Error ", a 'w' for "while linking" and an 'i'
        // for the stages. A compile error's line depends on the driver's log format, so only the
        // link's 0 is checked.
        if (row.prefix[11] == 'w')
        {
            EXPECT_EQ(error.line, 0);
        }
    }
}

// The directive follows the "!!GLSL" marker with no line break between. GLSL accepts nothing but
// comments and white space before #version, so the stage define has to go below it; the two direct
// calls show a text with and one without the directive.
TEST_F(GpuProgramsGL, AVersionLineStaysFirstWhenTheStageIsDefined)
{
    Program program = Make(
        "!!GLSL#version 120\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    EXPECT_TRUE(program.program->IsSupported());
    EXPECT_EQ(program.output->errors == nullptr || program.output->errors->IsEmpty(), true);
    EXPECT_EQ(InsertGLSLStageDefine("#version 120\nbody", "#define VERTEX\n"), "#version 120\n#define VERTEX\nbody");
    EXPECT_EQ(InsertGLSLStageDefine("body", "#define FRAGMENT\n"), "#define FRAGMENT\nbody");
}

TEST_F(GpuProgramsGL, UniformArraysBecomeOneParameterPerElement)
{
    // The index is known only at run time, which keeps the compiler from cutting the arrays down
    // to the elements used.
    const char* const text =
        "!!GLSL\n#ifdef VERTEX\n"
        "uniform vec4 korva_LightPosition[8];\n"
        "uniform vec4 _BigArray[150];\n"
        "void main() { int i = int(gl_Vertex.w); gl_Position = gl_Vertex + korva_LightPosition[i] + _BigArray[i]; }\n"
        "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    TestLogCapture log;
    Program program = Make(text);
    ASSERT_TRUE(program.program->IsSupported());
    // 150 elements exceed the limit of 99: the rest are dropped with one message, not one for
    // each.
    EXPECT_EQ(log.Count("GLSL: array sizes larger than 99 not supported"), 1);

    int lights = 0;
    int big = 0;
    for (const GpuProgramParameters::ValueParameter& param : program.params->GetValueParamsInBufferOrder())
    {
        const std::string name = param.m_Name.GetName();
        // Elements carry their index behind the name, as in korva_LightPosition7, so just the 19
        // characters of the array's name are compared.
        if (name.compare(0, 19, "korva_LightPosition") == 0)
            ++lights;
        if (name.compare(0, 9, "_BigArray") == 0)
            ++big;
    }
    EXPECT_EQ(lights, 8);
    EXPECT_EQ(big, 99);
    const GpuProgramParameters::ValueParameter* first = program.params->FindParam(FastPropertyName("korva_LightPosition0"));
    const GpuProgramParameters::ValueParameter* last = program.params->FindParam(FastPropertyName("korva_LightPosition7"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Element 7 is matched to a built-in vector on its own, seven places after that of light 0.
    EXPECT_EQ((uint32_t)last->m_Name.index, 0x40000000u | (kShaderVecLight0Position + 7)) << "the built-in vector";
    EXPECT_EQ(last->m_Index, first->m_Index + 7);
}

// Three samplers get units 0, 1 and 2 in the order listed; with the limit lowered to 2 the same
// text has to be refused.
TEST_F(GpuProgramsGL, SamplersTakeUnitsInTheOrderListedUpToTheHardwareLimit)
{
    const char* const text =
        "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; gl_TexCoord[0] = gl_MultiTexCoord0; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _TexA; uniform sampler2D _TexB; uniform samplerCube _TexC;\n"
        "void main() { gl_FragColor = texture2D(_TexA, gl_TexCoord[0].xy) + texture2D(_TexB, gl_TexCoord[0].xy) + textureCube(_TexC, gl_TexCoord[0].xyz); }\n#endif\n";
    {
        Program program = Make(text);
        ASSERT_TRUE(program.program->IsSupported());
        const dynamic_array<GpuProgramParameters::TextureParameter>& textures = program.params->GetTextureParams();
        ASSERT_EQ(textures.size(), 3u);
        for (size_t unit = 0; unit < textures.size(); ++unit)
        {
            // The unit is kept in the top eight bits of m_Index.
            EXPECT_EQ((uint32_t)textures[unit].m_Index >> 24, unit);
            EXPECT_EQ(textures[unit].m_SamplerIndex, -1);
        }
        EXPECT_NE(program.params->FindTextureParam(FastPropertyName("_TexC"), kTexDimCUBE), nullptr);
        EXPECT_EQ(program.output->channelAssigns->GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    }
    GetGraphicsCaps().maxTexImageUnits = 2;
    Program tooMany = Make(text);
    EXPECT_FALSE(tooMany.program->IsSupported());
}

TEST_F(GpuProgramsGL, NamedAttributesBindByTheirLocation)
{
    Program program = Make(
        "!!GLSL\n#ifdef VERTEX\nattribute vec4 TANGENT;\nvoid main() { gl_Position = gl_Vertex + TANGENT; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(program.program->IsSupported());
    const ChannelAssigns& channels = *program.output->channelAssigns;
    // Which location TANGENT gets is left open, so the components from kVertexCompAttrib0 on are
    // all looked at.
    bool found = false;
    for (int component = kVertexCompAttrib0; component < kVertexCompCount; ++component)
        found |= channels.GetSourceForTarget((VertexComponent)component) == kShaderChannelTangent;
    EXPECT_TRUE(found);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
}

// Both stages state version 150, so the distance is passed with out and in. The fragment stage
// writes two outputs; gl_FragData[0] is taken, and the fog code lands between its statement and
// the one for gl_FragColor.
TEST(GlslFogPatch, InsertsTheFogCodeWhereTheOutputIsWritten)
{
    std::string text =
        "#ifdef VERTEX\n#version 150\nin vec4 pos;\nvoid main() {\n  gl_Position = pos;\n}\n#endif\n"
        "#ifdef FRAGMENT\n#version 150\nvoid main() {\n  gl_FragData[0] = vec4(1.0);\n  gl_FragColor = vec4(0.0);\n}\n#endif\n";
    ASSERT_TRUE(PatchShaderFogGLSL(text, kFogExp));
    EXPECT_NE(text.find("out float _korva_FogVar;"), std::string::npos);
    EXPECT_NE(text.find("in float _korva_FogVar;"), std::string::npos);
    EXPECT_NE(text.find("gl_Position = pos;\n_korva_FogVar = gl_Position.z;\n"), std::string::npos);
    EXPECT_NE(text.find("gl_FragData[0] = vec4(1.0);\n  float _patchFog = _korva_FogParams.y * _korva_FogVar;"), std::string::npos);
    EXPECT_NE(text.find("gl_FragData[0].rgb = mix (_korva_FogColor.rgb, gl_FragData[0].rgb, _patchFog);\n  gl_FragColor"), std::string::npos);
    // White space is allowed before the '#', after it and before the number.
    EXPECT_EQ(ParseGLSLVersion("  \n# version  330 core", 0), 330);
    EXPECT_EQ(ParseGLSLVersion("#define X", 0), 0);

    // The vertex stage can be patched, but the fragment stage writes no colour to blend, so the
    // patch as a whole fails.
    std::string noOutput = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
    EXPECT_FALSE(PatchShaderFogGLSL(noOutput, kFogLinear));
}

// Whole texts are compared because the place matters: the option goes straight after the header,
// the fog coordinate before END. A text already patched is refused, so fog is not added twice.
TEST(ArbFogPatch, FragmentOptionsAndVertexFogCoordinates)
{
    std::string fragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    ASSERT_TRUE(PatchPixelShaderFogARB(fragment, kFogExp2));
    EXPECT_EQ(fragment, "!!ARBfp1.0\nOPTION ARB_fog_exp2;\nMOV result.color, fragment.color;\nEND\n");
    EXPECT_FALSE(PatchPixelShaderFogARB(fragment, kFogLinear)) << "it already asks for fog";

    std::string vertex = "!!ARBvp1.0\nTEMP r;\nMOV result.position, r;\nEND\n";
    ASSERT_TRUE(PatchVertexShaderFogARB(vertex));
    EXPECT_EQ(vertex, "!!ARBvp1.0\nTEMP r;\nMOV result.position, r;\nMOV result.fogcoord, r.z;\nEND\n");
    EXPECT_FALSE(PatchVertexShaderFogARB(vertex));

    // Here z is written on its own, so its DP4 is repeated with result.fogcoord as the target. The
    // text ends without a line break and has to stay so.
    std::string writesZ = "!!ARBvp1.0\nDP4 result.position.z, c, v;\nEND";
    ASSERT_TRUE(PatchVertexShaderFogARB(writesZ));
    EXPECT_EQ(writesZ, "!!ARBvp1.0\nDP4 result.position.z, c, v;\nDP4 result.fogcoord, c, v;\nEND");
}

namespace
{
// Environment parameters sent, by index, while a test counts them.
std::vector<int> gSentEnvParameters;
// The real entry point, set before the counter takes its place; the counter passes each call on to
// it.
PFNGLPROGRAMENVPARAMETER4FVARBPROC gDriverEnvParameter4fv = nullptr;

void APIENTRY CountingEnvParameter4fv(GLenum target, GLuint index, const GLfloat* values)
{
    gSentEnvParameters.push_back((int)index);
    gDriverEnvParameter4fv(target, index, values);
}
}

// Follows the cache through parameter 5: it is sent, skipped when repeated, sent when its last
// component changes, sent again after the matrix and once more after the invalidation. Parameter
// 40 lies past the 32 cached entries and is sent both times. That gives 5, 5, 5, 40, 40, 5.
TEST_F(GpuProgramsGL, EnvironmentParametersAreSentOnlyWhenTheyChange)
{
    // Without this capability the vectors would go out as local parameters, which are not cached.
    GetGraphicsCaps().fragmentProgramsUseEnvParams = true;
    gDriverEnvParameter4fv = KORVAGL_glProgramEnvParameter4fvARB;
    KORVAGL_glProgramEnvParameter4fvARB = CountingEnvParameter4fv;
    gSentEnvParameters.clear();

    const float value[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    const float other[4] = { 1.0f, 2.0f, 3.0f, 5.0f };
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 5, 4, value);
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 5, 4, value);
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 5, 4, other);
    // A matrix over parameters 4 to 7 makes the cached 5 unknown.
    GLSetShaderMatrixConstant(kShaderImplARBFragment, 4, Matrix4x4f::identity.GetPtr());
    // The matrix itself goes through the entry point that takes four floats, so it adds nothing to
    // the list.
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 5, 4, other);
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 40, 4, value);
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 40, 4, value);
    // Invalidation forgets the whole cache.
    device->InvalidateState();
    GLSetShaderVectorConstant(kShaderImplARBFragment, kShaderParamFloat, 5, 4, other);

    // Put back before the check, so that no later test runs through the counter.
    KORVAGL_glProgramEnvParameter4fvARB = gDriverEnvParameter4fv;
    EXPECT_EQ(gSentEnvParameters, (std::vector<int>{ 5, 5, 5, 40, 40, 5 }));
}

TEST_F(GpuProgramsGL, SwitchingProgramKindsTurnsTheOldKindOff)
{
    Program arbVertex = Make(kArbVertexPassThrough);
    Program glsl = Make(kGlslRed);
    DeviceStateGL& state = device->GetState();

    SetShaders(&arbVertex, nullptr);
    EXPECT_EQ(state.shaderEnabledImpl[kShaderVertex], kShaderImplARBVertex);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));

    // Turning off the ARB program is a glDisable, so the one glUseProgram counted is the bind
    // itself.
    GLCallLog::Start();
    SetShaders(&glsl, nullptr);
    GLCallLog::Stop();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(GLCallLog::Count("glUseProgram"), 1);
    EXPECT_EQ(state.shaderEnabledImpl[kShaderVertex], kShaderImplGLSL);
    // The context is asked directly, since the remembered state alone would not show a missing
    // bind.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((GLuint)current, static_cast<GpuProgramGL*>(glsl.program.get())->GetGLProgramName(0));

    SetShaders(nullptr, nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    // The slots are already empty, with ID 0, so a second clear must not reach GL at all.
    GLCallLog::Start();
    SetShaders(nullptr, nullptr);
    GLCallLog::Stop();
    EXPECT_EQ(GLCallLog::Total(), 0) << "no program on slots that have none does nothing";
}

// A linked GLSL variant has its own uniform locations, so each fog mode needs its own list; ARB
// parameters are numbered in the text, and one list serves the modes.
TEST_F(GpuProgramsGL, SubProgramsKeepAListPerFogModeForGlslAndOneForArb)
{
    ShaderErrors errors;
    // Stands for what the shader reported before, to show that creation adds to the list and does
    // not clear it.
    errors.AddShaderError("earlier error", 3, false);
    Tintcraft::SubProgram* glsl = KORVA_NEW(Tintcraft::SubProgram, kMemShader)(kGlslProgram, errors, nullptr);
    ASSERT_NE(glsl->GetGpuProgram(), nullptr);
    EXPECT_NE(glsl->GetParams(0), glsl->GetParams(1));
    EXPECT_NE(glsl->GetParams(0)->FindParam(FastPropertyName("_GlslTint")), nullptr) << "the creation's list is slot 0";
    // A fog mode's list stays empty until its variant is made.
    EXPECT_EQ(glsl->GetParams(1)->GetValueParamsInBufferOrder().size(), 0u);
    EXPECT_EQ(glsl->GetChannels().GetSourceForTarget(kVertexCompColor), kShaderChannelColor);
    EXPECT_EQ(glsl->GetParams(-1), glsl->GetParams(0));

    device->CreateShaderParameters(glsl, kFogLinear);
    const GpuProgramParameters* linear = glsl->GetParams(kFogLinear);
    EXPECT_EQ(linear->GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_NE(linear->FindParam(FastPropertyName("_GlslTint")), nullptr) << "the variant's own locations";
    EXPECT_NE(static_cast<GpuProgramGL*>(glsl->GetGpuProgram())->GetGLProgramName(kFogLinear), 0u);

    Tintcraft::SubProgram* arb = KORVA_NEW(Tintcraft::SubProgram, kMemShader)(kArbFragmentProgram, errors, nullptr);
    EXPECT_EQ(arb->GetParams(0), arb->GetParams(3));
    device->CreateShaderParameters(arb, kFogExp);
    EXPECT_NE(static_cast<GpuProgramGL*>(arb->GetGpuProgram())->GetGLProgramName(kFogExp), 0u);

    // A failing text adds its errors; the shader's earlier ones stay.
    Tintcraft::SubProgram* failing = KORVA_NEW(Tintcraft::SubProgram, kMemShader)("!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n", errors, nullptr);
    // The earlier error and the one from the failing text; the two good texts added none.
    EXPECT_EQ(errors.GetErrors().size(), 2u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "earlier error");

    device->DestroySubProgram(glsl);
    device->DestroySubProgram(arb);
    device->DestroySubProgram(failing);
}

// "#ifndef VERTEX" keeps the fog patch from finding the fragment stage, so this fog mode draws
// with the program of slot 0. Its list must then hold that program's locations; an empty list
// would leave the tint unset.
TEST_F(GpuProgramsGL, AFogModeWithoutAVariantDrawsWithTheFirstListsLocations)
{
    ShaderErrors errors;
    Tintcraft::SubProgram* sub = KORVA_NEW(Tintcraft::SubProgram, kMemShader)(
        "!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
        "#ifndef VERTEX\nuniform vec4 _NoFogTint;\nvoid main() { gl_FragColor = _NoFogTint; }\n#endif\n",
        errors, nullptr);
    ASSERT_TRUE(sub->GetGpuProgram()->IsSupported());
    device->CreateShaderParameters(sub, kFogExp);
    const GpuProgramParameters::ValueParameter* tint = sub->GetParams(kFogExp)->FindParam(FastPropertyName("_NoFogTint"));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->m_Index, sub->GetParams(0)->FindParam(FastPropertyName("_NoFogTint"))->m_Index);
    device->DestroySubProgram(sub);
}

// Deleting a bound subprogram must not leave its pointer in the device state, where later code
// would rely on it.
TEST_F(GpuProgramsGL, DestroyingABoundSubProgramMakesItsSlotForgetIt)
{
    ShaderErrors errors;
    Tintcraft::SubProgram* sub = KORVA_NEW(Tintcraft::SubProgram, kMemShader)(kGlslRed, errors, nullptr);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    // The value buffers stay null, as kGlslRed declares no uniforms of its own.
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = sub->GetGpuProgram();
    params[kShaderVertex] = sub->GetParams(0);
    device->SetShadersThreadable(programs, params, buffers);
    ASSERT_TRUE(device->IsShaderActive(kShaderVertex));
    device->DestroySubProgram(sub);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(device->GetState().activeProgram[kShaderVertex], nullptr);
    // -1 marks the slot as unknown, not as empty, so the next clear still turns the program kind
    // off.
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderVertex], -1);
}
