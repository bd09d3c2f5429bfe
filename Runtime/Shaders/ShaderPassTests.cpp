// Passes on a recording device: light modes and options from tags, support on the device,
// default and collected channel bindings, and what applying a pass returns and sets.
#include "Runtime/Shaders/ShaderPass.h"

#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FloatVal;
using Tintcraft::Pass;
using Tintcraft::PropertySheet;

namespace
{
// Checks passes through their return values and the calls that reach the recording device; nothing
// is drawn. Tests build a pass by hand, add tags, texture stages or programs made from short
// texts, and then call one step of the pass directly. The words in those texts decide what a
// program supports and which channels it binds. Where a test checks the trace, it clears it first,
// so that only the call under test is seen.
typedef ShaderPassFixture ShaderPassTest;

// Each row sets up a new pass. A null tag text means that the tag is not set at all, which is
// different from an unknown value: the first falls back on lighting, the second also logs an
// error.
TEST_F(ShaderPassTest, LightModeAndOptionsComeFromTheTags)
{
    struct Row
    {
        const char* name;
        const char* lightMode;
        bool lighting;
        const char* requireOptions;
        Tintcraft::ShaderPassType expected;
        uint32_t options;
        const char* error;
    };
    // Without a light mode, lighting alone decides between kPassVertex and kPassAlways. In
    // "softvegetation extras" the first word sets option 1 and the other word changes nothing.
    const Row rows[] = {
        { "no tag, lighting on", nullptr, true, nullptr, Tintcraft::kPassVertex, 0, nullptr },
        { "no tag, lighting off", nullptr, false, nullptr, Tintcraft::kPassAlways, 0, nullptr },
        { "any letter case", "ForwardBase", false, nullptr, Tintcraft::kPassForwardBase, 0, nullptr },
        { "shadow collector", "shadowcollector", true, nullptr, Tintcraft::kPassShadowCollector, 0, nullptr },
        { "unknown name", "ForwardBasic", true, nullptr, Tintcraft::kPassAlways, 0, "Invalid lightMode: ForwardBasic" },
        { "soft vegetation", "Vertex", false, "softvegetation extras", Tintcraft::kPassVertex, 1, nullptr },
        { "other options", nullptr, false, "Something", Tintcraft::kPassAlways, 0, nullptr },
    };
    for (const Row& row : rows)
    {
        Pass& pass = NewPass();
        pass.GetState().m_Lighting = row.lighting;
        if (row.lightMode != nullptr)
            Tag(pass, "LightMode", row.lightMode);
        if (row.requireOptions != nullptr)
            Tag(pass, "RequireOptions", row.requireOptions);
        // Made anew for each row and just before the call, so a message from one row can't satisfy
        // or spoil the next.
        TestLogCapture log;
        EXPECT_EQ(pass.SetupPassOptions(), row.expected) << row.name;
        // The type sits in the upper 16 bits and the options in the lower ones: the soft
        // vegetation row expects kPassVertex * 65536 + 1. SetupPassOptions on the line above has
        // to run first to fill this in.
        EXPECT_EQ(pass.GetPassOptions(), (uint32_t)row.expected * 65536u + row.options) << row.name;
        if (row.error != nullptr)
            EXPECT_TRUE(log.HasLineStartingWith(row.error)) << row.name;
        else
            EXPECT_TRUE(log.GetLines().empty()) << row.name;
    }
}

TEST_F(ShaderPassTest, SupportNeedsAFixedFunctionPathOrBothProgramsAndCombiners)
{
    PropertySheet sheet;
    Pass& fixedFunction = NewPass();
    EXPECT_TRUE(fixedFunction.IsPassSupported(&sheet));
    // The first check created the combiners. With the trace emptied, any device call made by the
    // second check would show.
    device.trace.clear();
    EXPECT_TRUE(fixedFunction.IsPassSupported(&sheet));
    EXPECT_TRUE(device.trace.empty()) << "combiners are made once";

    // Now a pass without programs has no way to draw, while one with both a vertex and a fragment
    // program doesn't need the fixed-function path.
    gGraphicsCaps.hasFixedFunction = false;
    EXPECT_FALSE(NewPass().IsPassSupported(&sheet));
    Pass& programmed = NewPass();
    Tintcraft::Program* vertex = MakeProgram({ { "vertex", "" } });
    Tintcraft::Program* fragment = MakeProgram({ { "fragment", "" } });
    programmed.SetProgram(kShaderVertex, vertex);
    programmed.SetProgram(kShaderFragment, fragment);
    // The pass holds its own references, so the programs are still there for the check below.
    vertex->Release();
    fragment->Release();
    EXPECT_TRUE(programmed.IsPassSupported(&sheet));
    // Switched back on so that the failing combiners are the only reason for the next pass to be
    // refused.
    gGraphicsCaps.hasFixedFunction = true;

    device.failCombiners = true;
    EXPECT_FALSE(NewPass().IsPassSupported(&sheet));
    EXPECT_FALSE(NewPass(Pass::kPassUse).IsPassSupported(&sheet));
}

TEST_F(ShaderPassTest, ApplyReturnsTheVertexVariantsChannelsOrThePassOwn)
{
    PropertySheet sheet;
    Pass& fixedFunction = NewPass();
    fixedFunction.BuildDefaultChannels(&sheet);
    ASSERT_TRUE(fixedFunction.IsPassSupported(&sheet));
    device.trace.clear();
    // Compares addresses: a pass without a vertex program hands out its own m_Channels and not a
    // copy.
    EXPECT_EQ(fixedFunction.ApplyPass(0, &sheet), &fixedFunction.m_Channels);
    // Texture combiners are the last thing that applying a pass sets, after states and shaders.
    EXPECT_EQ(device.trace.back(), "SetTextureCombiners");

    Pass& programmed = NewPass();
    Tintcraft::Program* vertex = MakeProgram({ { "vertex", "" } });
    programmed.SetProgram(kShaderVertex, vertex);
    const ChannelAssigns* channels = programmed.ApplyPass(0, &sheet);
    ASSERT_NE(channels, nullptr);
    // Must be the channels of the chosen variant itself. The program is released only after this,
    // because the test still reads from it.
    EXPECT_EQ(channels, &vertex->GetSubProgram(0)->GetChannels());
    EXPECT_EQ(channels->GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    vertex->Release();

    EXPECT_EQ(NewPass(Pass::kPassUse).ApplyPass(0, &sheet), nullptr);
}

// Stage 0 has a texture with generated coordinates and stages 1 and 2 have plain ones, so a single
// pass shows both cases of the default bindings.
TEST_F(ShaderPassTest, DefaultChannelsFollowLightingColorMaterialAndTexGen)
{
    PropertySheet sheet;
    // Sphere mapping computes coordinates from the normal, so this stage needs the normal channel
    // and no texture coordinates of its own.
    Tintcraft::TexEnv sphere(kTexDim2D, nullptr, nullptr, kTexGenSphereMap);
    sheet.AddTextureProperty(Name("_SphereTex"), sphere);
    sheet.GetOrCreateTextureProperty(Name("_PlainTex"));
    Tintcraft::TextureBinding stages[3];
    stages[0].m_TextureName = Name("_SphereTex");
    stages[1].m_TextureName = Name("_PlainTex");
    stages[2].m_TextureName = Name("_PlainTex");
    Pass& pass = NewPass();
    // The colour material takes its colour from the vertices, so the colour channel must be bound.
    pass.GetState().m_ColorMaterial = kColorMatAmbientAndDiffuse;
    pass.SetTextureBindings(3, stages);
    pass.BuildDefaultChannels(&sheet);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompColor), kShaderChannelColor);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelNone);
    // Both plain stages read the first coordinate set; the stage number doesn't select a different
    // one.
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget((VertexComponent)(kVertexCompTexCoord0 + 1)), kShaderChannelTexCoord0);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget((VertexComponent)(kVertexCompTexCoord0 + 2)), kShaderChannelTexCoord0);
}

TEST_F(ShaderPassTest, UnnumberedTexCoordBindingSpreadsOverStagesWithoutTexGen)
{
    PropertySheet sheet;
    sheet.GetOrCreateTextureProperty(Name("_SpreadA"));
    sheet.GetOrCreateTextureProperty(Name("_SpreadB"));
    Tintcraft::TextureBinding stages[2];
    stages[0].m_TextureName = Name("_SpreadA");
    stages[1].m_TextureName = Name("_SpreadB");
    Pass& pass = NewPass();
    pass.SetTextureBindings(2, stages);
    // kVertexCompTexCoord names no stage. Collecting the channels must replace it with one binding
    // for each of the two stages.
    pass.m_Channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord);
    const uint32_t components = pass.CollectPassChannels(&sheet);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord1);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget((VertexComponent)(kVertexCompTexCoord0 + 1)), kShaderChannelTexCoord1);
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompTexCoord), kShaderChannelNone);
    // The test never binds a position; collecting adds it.
    EXPECT_EQ(pass.m_Channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    // One bit for each bound component, three here: position and the coordinates of stages 0 and
    // 1. The unnumbered binding leaves no bit behind.
    EXPECT_EQ(components, (1u << kVertexCompVertex) | (1u << kVertexCompTexCoord0) | (1u << (kVertexCompTexCoord0 + 1)));
}

TEST_F(ShaderPassTest, UsedComponentsOfLightmappedVariants)
{
    Pass& pass = NewPass();
    // The text "plain" doesn't contain "vertex", so the LIGHTMAP_ON variant has no channels at
    // all.
    Tintcraft::Program* vertex = MakeProgram({ { "vertex", "" }, { "plain", "LIGHTMAP_ON" } });
    pass.SetProgram(kShaderVertex, vertex);
    vertex->Release();
    // The lightmapped variant reads nothing, so the union of all stands in for it.
    EXPECT_EQ(pass.CalculateUsedVertexComponents(true), 1u << kVertexCompVertex);
    EXPECT_EQ(pass.CalculateUsedVertexComponents(false), 1u << kVertexCompVertex);

    Pass& lightmapPass = NewPass();
    // This pass has no program, so its own channels are what counts, and its light mode makes them
    // count only when lightmapped use is asked for.
    Tag(lightmapPass, "LightMode", "VertexLM");
    lightmapPass.m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_EQ(lightmapPass.CalculateUsedVertexComponents(false), 0u);
    EXPECT_EQ(lightmapPass.CalculateUsedVertexComponents(true), 1u << kVertexCompVertex);
}

// Compares hashes with each other and never with a fixed number, so the hash function may change
// as long as these relations hold.
TEST_F(ShaderPassTest, PassValuesHashFollowsKeywordsAndValues)
{
    PropertySheet sheet;
    Pass& pass = NewPass();
    ShaderKeywordSet none;
    ShaderKeywordSet some;
    some.Enable(keywords::Create("VARIANT_A"));
    const uint32_t first = pass.ComputePassValuesHash(none, &sheet);
    // The same pass, keywords and sheet must give the same hash again.
    EXPECT_EQ(pass.ComputePassValuesHash(none, &sheet), first);
    EXPECT_NE(pass.ComputePassValuesHash(some, &sheet), first);
    // A second pass set up in the same way must still differ, so the hash has to include something
    // that belongs to the single pass.
    EXPECT_NE(NewPass().ComputePassValuesHash(none, &sheet), first);
}
}
