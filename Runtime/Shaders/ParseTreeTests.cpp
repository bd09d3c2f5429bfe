// Tests of the parse tree's records: property flags, channel bindings, program parameters and
// constant buffers, keyword sets, state copies, and texture environments made from them.
#include "Runtime/Shaders/ParseTree.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/TexEnv.h"

using namespace Tintcraft;

namespace
{
// Flattens the first error into one string, so that a table row can compare message, line and
// warning mark at once. No error gives an empty string; further errors do not show.
std::string FirstErrorText(const ShaderErrors& errors)
{
    if (errors.GetErrors().empty())
        return "";
    const ShaderErrors::ShaderError& error = *errors.GetErrors().begin();
    return std::string(error.message.c_str()) + " at " + std::to_string(error.line) + (error.warning ? " (warning)" : "");
}
}

TEST(ParseTree, InspectorAttributesBecomeFlags)
{
    ParserProperties properties;
    // Two spellings of one attribute and a capitalised form of the other show that case is ignored
    // and that a repeated flag does no harm. Only "Toggle(X)" is left over as an attribute.
    properties.AddFloatProperty("_A", "A", { "HideInInspector", "hideininspector", "Toggle(X)", "PERRENDERERDATA" }, 1.0f);
    const ParserProperty& property = properties.m_Props[0];
    EXPECT_EQ(property.m_Flags, ParserProperty::kHideInInspector | ParserProperty::kPerRendererData);
    ASSERT_EQ(property.m_Attributes.size(), 1u);
    EXPECT_EQ(property.m_Attributes[0].m_Text, "Toggle(X)");
}

TEST(ParseTree, ChannelBindingsAreCheckedOnlyWhenAsked)
{
    // The columns allowed and stored are separate because an unchecked binding is stored even when
    // the rule forbids it, as in the third row.
    struct BindCase
    {
        const char* what;
        int channel;
        int component;
        bool check;
        bool allowed;
        bool stored;
        const char* error;
    };
    // The rows cover the texture coordinate range, the attribute range that accepts any channel,
    // and refusals for known and unknown channels.
    const BindCase cases[] = {
        { "tangent to a numbered texture coordinate", 5, 8, true, true, true, "" },
        { "tangent to the normal", 5, 3, true, false, false, "Invalid channel binding (5 to 3) at 0" },
        { "tangent to the normal without the check", 5, 3, false, false, true, "" },
        { "any channel to an attribute", 2, 20, true, true, true, "" },
        { "an unknown channel to an attribute", -1, 13, true, true, true, "" },
        { "an unknown channel to the vertex", -1, 1, true, false, false, "Invalid channel binding (-1 to 1) at 0" },
        { "colour to colour", 2, 2, true, true, true, "" },
        { "vertex to a texture coordinate", 0, 4, true, false, false, "Invalid channel binding (0 to 4) at 0" },
    };
    for (const BindCase& row : cases)
    {
        // Fresh objects for each row keep the masks and the first error from carrying over.
        ShaderErrors errors;
        ParserBindChannels channels;
        channels.Bind(row.channel, row.component, row.check, &errors);
        // For channel -1 the map reads -1 whether or not the pair was stored, so the two mask
        // checks below are what tells the cases apart.
        EXPECT_EQ(channels.m_SourceMap[row.component], row.stored ? row.channel : -1) << row.what;
        EXPECT_EQ(channels.m_TargetMask, row.stored ? 1u << row.component : 0u) << row.what;
        // Mirrors the wrapping in Bind: channel -1 is expected at bit 31.
        EXPECT_EQ(channels.m_SourceMask, row.stored ? 1u << (row.channel & 31) : 0u) << row.what;
        EXPECT_EQ(FirstErrorText(errors), row.error) << row.what;
        // The rule is asked again without an error list, which also covers the null case and gives
        // the verdict for rows bound without a check.
        EXPECT_EQ(CheckChannelBinding(row.channel, row.component, nullptr), row.allowed) << row.what;
    }
}

// Component 5 is bound on both sides, component 1 only in the target and component 3 only in the
// other set, so replacing, keeping and adding are each seen once.
TEST(ParseTree, MergeTakesEveryBoundComponentAndTheLaterWins)
{
    ParserBindChannels target;
    target.Bind(0, 1, true, nullptr);
    target.Bind(3, 5, true, nullptr);
    ParserBindChannels other;
    other.Bind(4, 5, true, nullptr);
    other.Bind(1, 3, true, nullptr);
    // Rebinds component 5 from channel 3 to channel 4 and adds channel 1 to component 3.
    target.MergeWith(other);
    EXPECT_EQ(target.m_SourceMap[1], 0);
    EXPECT_EQ(target.m_SourceMap[3], 1);
    EXPECT_EQ(target.m_SourceMap[5], 4);
    // Component 5 counts once although it was bound twice: 2 + 8 + 32 = 42.
    EXPECT_EQ(target.m_TargetMask, (1u << 1) | (1u << 3) | (1u << 5));
    // The replaced channel's bit stays: the mask says which channels were ever bound.
    EXPECT_EQ(target.m_SourceMask, (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4));
}

TEST(ParseTree, ConstantBuffersTakeLaterVectorAndMatrixParameters)
{
    ParserSubProgram subProgram;
    // Added while no constant buffer exists, so it has to stay in the subprogram's own list.
    subProgram.AddVectorParam(kShaderParamFloat, 0, 4, "_Outside");
    subProgram.SetConstBuffer("First", 64);
    subProgram.AddVectorParam(kShaderParamInt, 1, 2, "_InFirst");
    subProgram.AddMatrixParam(2, "_MatrixInFirst", 4);
    // Textures and buffers added while a constant buffer is open must still land in the
    // subprogram's lists; the last two checks confirm it.
    subProgram.AddTextureParam(0, "_Tex", kTexDim2D, 0);
    // From here on "Second" is the newest buffer and "First" takes no more parameters.
    subProgram.SetConstBuffer("Second", 32);
    subProgram.AddVectorParam(kShaderParamBool, 3, 1, "_InSecond");
    subProgram.AddBufferParam(1, "_Buffer");

    // The size is asserted before the element is read, so a wrong list ends the test instead of
    // indexing past its end.
    ASSERT_EQ(subProgram.m_VectorParams.size(), 1u);
    EXPECT_EQ(subProgram.m_VectorParams[0].m_Name, "_Outside");
    EXPECT_TRUE(subProgram.m_MatrixParams.empty());
    ASSERT_EQ(subProgram.m_ConstantBuffers.size(), 2u);
    const ParserSubProgram::ConstantBuffer& first = subProgram.m_ConstantBuffers[0];
    ASSERT_EQ(first.m_VectorParams.size(), 1u);
    EXPECT_EQ(first.m_VectorParams[0].m_Name, "_InFirst");
    EXPECT_EQ(first.m_VectorParams[0].m_Type, kShaderParamInt);
    ASSERT_EQ(first.m_MatrixParams.size(), 1u);
    EXPECT_EQ(first.m_Size, 64);
    ASSERT_EQ(subProgram.m_ConstantBuffers[1].m_VectorParams.size(), 1u);
    EXPECT_EQ(subProgram.m_ConstantBuffers[1].m_VectorParams[0].m_Name, "_InSecond");
    ASSERT_EQ(subProgram.m_TextureParams.size(), 1u);
    ASSERT_EQ(subProgram.m_BufferParams.size(), 1u);
}

TEST(ParseTree, SetKeywordsReplacesTheSet)
{
    ParserSubProgram subProgram;
    subProgram.SetKeywords({ "SPOT", "POINT" });
    // The keywords are tested by their fixed indices: SPOT is 0, DIRECTIONAL 1 and POINT 3.
    EXPECT_TRUE(subProgram.m_Keywords.IsEnabled(0));
    EXPECT_TRUE(subProgram.m_Keywords.IsEnabled(3));
    subProgram.SetKeywords({ "DIRECTIONAL" });
    // Comparing the whole mask also proves that bits 0 and 3 of the first call are gone, which
    // asking for bit 1 alone would not.
    EXPECT_EQ(subProgram.m_Keywords.GetMask(), 1u << 1);
    subProgram.SetKeywords({});
    EXPECT_EQ(subProgram.m_Keywords.GetMask(), 0u);
}

// Changes a name, an existing tag and a new tag in the copy, then looks for each of them in the
// source.
TEST(ParseTree, StateCopiesAreIndependent)
{
    ParserShaderState state;
    CreateDefaultShaderState(state);
    state.m_Name = "BASE";
    state.m_Tags[1] = 2;
    ParserShaderState copy(state);
    copy.m_Name = "OTHER";
    copy.m_Tags[1] = 3;
    copy.m_Tags[4] = 5;
    EXPECT_EQ(state.m_Name, "BASE");
    // The count comes before the lookup because operator[] on a map inserts a missing key, which
    // would hide a lost tag as a value of 0. It also shows that key 4 stayed in the copy.
    ASSERT_EQ(state.m_Tags.size(), 1u);
    EXPECT_EQ(state.m_Tags[1], 2);
}

// Fog values start as references to named properties, while a value such as m_ZTest starts as a
// plain constant with no valid reference.
TEST(ParseTree, DefaultStateRefersToTheFogProperties)
{
    ParserShaderState state;
    CreateDefaultShaderState(state);
    EXPECT_STREQ(state.m_FogStart.m_Ref.GetName(), "korva_FogStart");
    EXPECT_STREQ(state.m_FogEnd.m_Ref.GetName(), "korva_FogEnd");
    EXPECT_STREQ(state.m_FogDensity.m_Ref.GetName(), "korva_FogDensity");
    EXPECT_STREQ(state.m_FogColor.m_Ref.GetName(), "korva_FogColor");
    EXPECT_FALSE(state.m_ZTest.m_Ref.IsValid());
    EXPECT_EQ(state.m_ZTest.m_Val, 4.0f);
    EXPECT_EQ(state.m_StencilReadMask.m_Val, 255.0f);
    // The fog mode is a plain integer and keeps the -1 that the struct gives it.
    EXPECT_EQ(state.m_FogMode, -1);
}

// Builds two environments from one property record, first without and then with a matrix name, so
// that only the matrix results may differ.
TEST(ParseTree, TexEnvFromAParsedTextureProperty)
{
    ParserTextureProperty property;
    property.m_DefaultName = "white";
    property.m_TexDim = kTexDimCUBE;
    property.m_TexGen = kTexGenCubeReflect;
    const TexEnv plain(property);
    EXPECT_EQ(plain.GetTexDim(), kTexDimCUBE);
    EXPECT_EQ(plain.GetRequiredDim(), kTexDimCUBE);
    EXPECT_EQ(plain.GetTexGen(), kTexGenCubeReflect);
    EXPECT_STREQ(plain.GetDefaultTextureName().GetName(), "white");
    // With m_MatrixName left empty the environment reports -1 for the name and counts as identity.
    EXPECT_EQ(plain.GetMatrixName(), -1);
    EXPECT_TRUE(plain.IsIdentityMatrix());

    property.m_MatrixName = "_Rotation";
    const TexEnv withMatrix(property);
    // Names are compared by index: a second FastPropertyName made from the same text must have the
    // same one.
    EXPECT_EQ(withMatrix.GetMatrixName(), FastPropertyName("_Rotation").index);
    EXPECT_FALSE(withMatrix.IsIdentityMatrix());
}

TEST(ParseTree, DeletingTheRootFreesEveryRecord)
{
    // Run under the leak checker of the sanitizer build: the root owns everything below it.
    ParserShader* shader = KORVA_NEW(ParserShader, kMemShader)();
    ParserSubShader* subShader = KORVA_NEW(ParserSubShader, kMemShader)();
    // A state with every value at constant 0 is enough, since only ownership matters here.
    ParserShaderState state;
    ParserPass* pass = KORVA_NEW(ParserPass, kMemShader)(state);
    // Only the fragment slot is filled, so deleting the pass also goes over five null slots.
    pass->m_Programs[kParserProgramFragment] = KORVA_NEW(ParserProgram, kMemShader)();
    pass->m_Programs[kParserProgramFragment]->m_SubPrograms.push_back(KORVA_NEW(ParserSubProgram, kMemShader)());
    subShader->m_Passes.push_back(pass);
    // The use and grab passes sit in the same list as the normal pass, so deleting them relies on
    // the virtual destructor of the base.
    subShader->m_Passes.push_back(KORVA_NEW(ParserUsePass, kMemShader)("A/B"));
    subShader->m_Passes.push_back(KORVA_NEW(ParserGrabPass, kMemShader)());
    shader->m_SubShaders.push_back(subShader);
    EXPECT_EQ(subShader->m_Passes[1]->m_Type, kParserPassUse);
    EXPECT_EQ(subShader->m_Passes[2]->m_Type, kParserPassGrab);
    // One delete has to reach all records made above. The macro also resets the pointer it is
    // given, which the last check observes.
    KORVA_DELETE(shader, kMemShader);
    EXPECT_EQ(shader, nullptr);
}
