// Tests of the Tintcraft grammar: parse trees of small shader texts, one per grammar area,
// written as text and compared with what the texts say, and the errors of the parse.
#include "Runtime/Shaders/TintcraftParser.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/ShaderParseTree/ParseTreeText.h"

namespace
{
// Runs shader texts through the parser and compares the resulting trees and error lists, both
// turned into text, with expected strings. Table rows go through PreParseShader by way of
// ParseToText, while a fixture calls yyparse itself to see the result code that PreParseShader
// does not hand back. Further tests cover zero bytes, the UTF-8 signature, the platform filter and
// what a parse leaves behind. The parser's globals and the tag table are shared by the whole
// process, so the tests also depend on every parse tidying up after itself. Errors print one per
// line as kind, line number and message.
std::string ErrorsToText(const ShaderErrors& errors)
{
    std::string text;
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
        text += Format("%s %d: %s\n", error.warning ? "warning" : "error", error.line, error.message.c_str());
    return text;
}

// The parse tree as text, or "(none)" when the parse gave up.
std::string ParseToText(const std::string& text, ShaderErrors& errors)
{
    // The length goes along with the pointer, so a zero byte inside the text reaches the parser
    // and does not shorten the string here.
    Tintcraft::ParserShader* shader = Tintcraft::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
    if (shader == nullptr)
        return "(none)";
    // The text is built before the tree is deleted, because the caller owns the tree that
    // PreParseShader returns.
    const std::string tree = ParseTreeToText(*shader);
    KORVA_DELETE(shader, kMemShader);
    return tree;
}

// One shader text with everything its parse must give. A row may expect a tree and errors
// together, since some errors are reported without giving up the parse.
struct ParseCase
{
    const char* what;
    const char* text;
    // Compared exactly, including the two-space indentation and the final newline.
    const char* tree;
    // In the format of ErrorsToText; empty when nothing may be reported.
    const char* errors;
};

// The default shader must stay the last row but one, because DefaultShaderTextIsItsStatedLength
// finds it by position. The category row shows several rules at once: the first pass keeps LOD
// 200, the level in force where it stands, while the subshader ends with 300 from "LOD 300.9"; the
// outer Queue, Transparent, wins over the inner Geometry; and of two IgnoreProjector tags the
// later one, False, stays. In the property row a colour given with three numbers gets 1 as its
// fourth.
const ParseCase kParseCases[] = {
    { "properties and their defaults",
        R"(Shader "P" {
Properties {
  _Color ("Main Color", Color) = (1, 0.5, 0, 1)
  _Tint ("Tint", Color) = (0.25, 0.5, 0.75)
  [HideInInspector] [hideininspector] [Toggle(FOO)] _Amount ("Amount", Float) = 2.5
  _Vec ("Vec", Float) = (1, 2, 3, 4)
  _V2 ("V2", Vector) = (0, 0, 1, 0)
  _Shine ("Shininess", Range (0, 2)) = 1.5
  _MainTex ("Base", 2D) = "white" {}
  _Cube ("Reflection", Cube) = "" { 2D TexGen CubeReflect Matrix [_Rot] LightmapMode }
  [PerRendererData] _Plain ("Plain", Rect) = "bump"
  _Amount ("Again", Int) = -3
}
SubShader { Pass { } }
})",
        R"(Shader "P"
  Property _Color "Main Color" Color (1, 0.5, 0, 1)
  Property _Tint "Tint" Color (0.25, 0.5, 0.75, 1)
  Property _Amount "Amount" Float 2.5 flags 1 [Toggle(FOO)]
  Property _Vec "Vec" Vector (1, 2, 3, 4)
  Property _V2 "V2" Vector (0, 0, 1, 0)
  Property _Shine "Shininess" Range 1.5 in 0 to 2
  Property _MainTex "Base" Texture "white" dim 2 texgen 0
  Property _Cube "Reflection" Texture "" dim 4 texgen 4 matrix _Rot
  Property _Plain "Plain" Texture "bump" dim 2 texgen 0 flags 2
  Property _Amount "Again" Float -3
  SubShader
    Pass
)",
        "" },
    { "categories, inherited tags and LOD",
        R"(Shader "C" {
Category {
  Tags { "Queue" = "Transparent" RenderType = Opaque }
  Blend SrcAlpha OneMinusSrcAlpha
  SubShader {
    Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "IgnoreProjector" = "False" }
    LOD 200
    Pass { Name "first" }
    LOD 300.9
    Pass { Tags { "LightMode" = "Always" } }
  }
}
SubShader { Pass { } }
})",
        R"(Shader "C"
  SubShader LOD 300 Tags { IgnoreProjector=False Queue=Transparent RenderType=Opaque }
    Pass
      Name "FIRST"
      LOD 200
      Tags { IgnoreProjector=False Queue=Transparent RenderType=Opaque }
      SrcBlend 5
      DestBlend 10
      SrcBlendAlpha 5
      DestBlendAlpha 10
    Pass
      LOD 300
      Tags { IgnoreProjector=False LightMode=Always Queue=Transparent RenderType=Opaque }
      SrcBlend 5
      DestBlend 10
      SrcBlendAlpha 5
      DestBlendAlpha 10
  SubShader
    Pass
)",
        "" },
    { "render-state commands",
        R"(Shader "S" {
SubShader { Pass {
  ZTest Off ZWrite Off Cull Front
  Blend One One, Zero [_DstA]
  BlendOp Max
  ColorMask RGB
  AlphaTest Greater [_Cutoff]
  Offset -1, [_Units]
  AlphaToMask On
  Color (1, [_G], 0)
  Lighting On SeparateSpecular On
  ColorMaterial AmbientAndDiffuse
} }
SubShader { Pass { Blend Off AlphaTest Greater 0.5 AlphaTest Off ZTest [_ZTest] Cull [_Cull] ColorMask Off Color [_Tint] } }
SubShader { Pass { ZTest Greater ZTest On AlphaTest On 0.25 BlendOp Sub, RevSub Blend ConstantColor OneMinusConstantAlpha, DstColor ConstantAlpha } }
})",
        R"(Shader "S"
  SubShader
    Pass
      ZTest 0
      ZWrite 0
      AlphaTest 5
      AlphaTestValue [_Cutoff]
      Culling 1
      OffsetFactor -1
      OffsetUnits [_Units]
      AlphaToMask 1
      DestBlend 1
      SrcBlendAlpha 0
      DestBlendAlpha [_DstA]
      BlendOp 4
      BlendOpAlpha 4
      ColorMask 14
      Color (1, [_G], 0, 1)
      Lighting On
      SeparateSpecular On
      ColorMaterial 2
  SubShader
    Pass
      ZTest [_ZTest]
      AlphaTestValue 0.5
      Culling [_Cull]
      ColorMask 0
      Color [_Tint]
  SubShader
    Pass
      AlphaTest 4
      AlphaTestValue 0.25
      SrcBlendAlpha 2
      DestBlendAlpha 1
      BlendOp 1
      BlendOpAlpha 2
)",
        "" },
    { "fog, stencil and material blocks",
        R"(Shader "F" {
SubShader {
  Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) Range 1, 10 Density 0.5 }
  Pass { Stencil { Ref 2 Comp Equal Pass Replace ReadMask [_RM] CompBack Less ZFailFront IncrWrap } Fog { Mode Global } }
  Pass { Material { Diffuse (1, 0, 0, 1) Shininess [_Shininess] } Fog { Mode Off } }
} })",
        R"(Shader "F"
  SubShader
    Pass
      StencilPass 2
      StencilComp 3
      StencilZFailFront 6
      StencilCompBack 2
      StencilReadMask [_RM]
      StencilRef 2
      FogStart 1
      FogEnd 10
      FogDensity 0.5
      FogColor (0.5, 0.5, 0.5, 1)
    Pass
      Shininess [_Shininess]
      FogStart 1
      FogEnd 10
      FogDensity 0.5
      MatDiffuse (1, 0, 0, 1)
      FogColor (0.5, 0.5, 0.5, 1)
      FogMode 0
)",
        "" },
    { "channel bindings",
        R"(Shader "B" { SubShader { Pass {
  BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 Bind "Normal", color }
  BindChannels { Bind "tangent", ATTR2 }
} } })",
        R"(Shader "B"
  SubShader
    Pass
      Channels 0->1 3->5 5->15 (targets 0x8022, sources 0x29)
)",
        "error 0: Invalid channel binding (1 to 2)\n" },
    { "texture stages and combiners",
        R"(Shader "T" { SubShader { Pass {
  SetTexture [_MainTex]
  SetTexture [_A] { combine texture * primary }
  SetTexture [_B] { combine texture * primary Double, texture }
  SetTexture [_C] { combine previous lerp(texture) constant }
  SetTexture [_D] { combine texture * constant + previous }
  SetTexture [_H] { combine texture * constant + - previous Quad }
  SetTexture [_E] { combine One - texture ConstantColor [_TintColor] Matrix [_M] }
  SetTexture [_F] { combine texture alpha + - One - primary alpha, previous dot3rgba constant }
  SetTexture [_G] { ConstantColor (1, 0.5, [_Blue], 1) combine constant * texture - previous }
} } })",
        R"(Shader "T"
  SubShader
    Pass
      SetTexture [_MainTex] color 0x01010000 alpha 0x01050004
      SetTexture [_A] color 0x01010103 alpha 0x01010103
      SetTexture [_B] color 0x02010103 alpha 0x01050004
      SetTexture [_C] color 0x01008102 alpha 0x01008102
      SetTexture [_D] color 0x0101a200 alpha 0x0101a200
      SetTexture [_H] color 0x0401c200 alpha 0x0401c200
      SetTexture [_E] color 0x01090000 alpha 0x01090000 matrix [_M] constant [_TintColor]
      SetTexture [_F] color 0x0105030f alpha 0x01040706
      SetTexture [_G] color 0x0102e100 alpha 0x0102e100 constant (1, 0.5, [_Blue], 1)
)",
        "" },
    { "programs, subprograms, platforms and keywords",
        R"(Shader "G" { SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Vector 3 [_Color]
      VectorInt 0 [_Counts] 2
      Float 1 [_Scale]
      ScalarBool 2 [_Flag]
      Matrix 0 [_Object2World]
      Matrix 4 [_Rows] 3
      ConstBuffer "PerDraw" 64
      Vector 5 [_InBuffer]
      BindCB "PerDraw" 1
      SetBuffer 2 [_Buffer]
      SetTexture [_MainTex] 2D
      SetTexture [_Bump] 2D
      SetTexture 3 [_Cube] CUBE 5
      "!!ARBvp1.0 END"
    }
    SubProgram "d3d9 " {
      Vector 0 [_Dropped]
      "vs_2_0"
    }
    SubProgram {
      Keywords { }
      "plain"
    }
  }
  Program "fp" { SubProgram "opengl " { "first" } }
  Program "fp" { SubProgram "opengl " { "second" } }
  Program "VP" { }
} } })",
        R"(Shader "G"
  SubShader
    Pass
      Program "vp"
        SubProgram
          Source "!!ARBvp1.0 END"
          Channels 0->1 1->3 (targets 0xa, sources 0x3)
          Keywords 1 5
          Vector _Color 3 float dim 4
          Vector _Counts 0 int dim 2
          Vector _Scale 1 float dim 1
          Vector _Flag 2 bool dim 1
          Matrix _Object2World 0 rows 4
          Matrix _Rows 4 rows 3
          Texture _MainTex 0 sampler 0 dim 2
          Texture _Bump 1 sampler 1 dim 2
          Texture _Cube 3 sampler 5 dim 4
          Buffer _Buffer 2
          ConstBuffer "PerDraw" size 64
            Vector _InBuffer 5 float dim 4
          BindCB "PerDraw" 1
        SubProgram
          Source "plain"
      Program "fp"
        SubProgram
          Source "second"
)",
        "error 32: Shader program of type 'fp' already exists\nerror 33: Shader program had errors\n" },
    { "grab and use passes, fallbacks, dependencies, custom editor",
        R"(Shader "Hidden/Grab" {
SubShader {
  GrabPass { }
  GrabPass { Name "base" Tags { "LightMode" = "Always" } "_GrabTexture" }
  UsePass "Other/Shader/passName"
}
Fallback "Diffuse", 2
Fallback "VertexLit"
Fallback Off
Dependency "BaseMapShader" = "Diffuse Base"
CustomEditor "MyEditor"
})",
        R"(Shader "Hidden/Grab"
  SubShader
    GrabPass
    GrabPass Name "BASE" Texture "_GrabTexture" Tags { LightMode=Always }
    UsePass "Other/Shader/passName"
  Fallback "VertexLit"
  Fallback Off
  Dependency "BaseMapShader" = "Diffuse Base"
  CustomEditor "MyEditor"
)",
        "" },
    { "programs outside a pass never reach one",
        R"(Shader "O" { SubShader {
  Program "fp" { SubProgram { "dropped" } }
  Pass { }
  Program "vp" { SubProgram { "never used" } }
  Pass { Program "vp" { SubProgram { "kept" } } }
} })",
        R"(Shader "O"
  SubShader
    Pass
    Pass
      Program "vp"
        SubProgram
          Source "kept"
)",
        "" },
    { "the built-in default shader",
        "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}",
        R"(Shader "Default"
  SubShader Tags { ForceSupported=True }
    Pass
      Tags { ForceSupported=True }
      Culling 0
      SetTexture [_Dummy] color 0x01020000 alpha 0x01020000 constant (1, 0, 1, 1)
)",
        "" },
    { "a shader with nothing in it", "Shader \"Empty\" { }", "Shader \"Empty\"\n", "" },
};

TEST(TintcraftParser, ParseTreesOfEachGrammarArea)
{
    // Tag names print as first interned: an earlier test's "QUEUE" would print here.
    Tintcraft::CleanupShaderTags();
    for (const ParseCase& row : kParseCases)
    {
        // A new list for every row, so messages of an earlier row cannot appear in a later one.
        ShaderErrors errors;
        // Must come before the error comparison, as this call fills the list. The trees also hold
        // derived values: the channel row binds 0->1, 3->5 and 5->15, so its targets have bits 1,
        // 5 and 15 set, which is 0x8022, and its sources bits 0, 3 and 5, which is 0x29.
        EXPECT_EQ(ParseToText(row.text, errors), row.tree) << row.what;
        EXPECT_EQ(ErrorsToText(errors), row.errors) << row.what;
    }
}

TEST(TintcraftParser, DefaultShaderTextIsItsStatedLength)
{
    // The number of rows less two is the index of the last row but one. A row added after the
    // default shader would make this pick another text.
    const std::string text = kParseCases[sizeof(kParseCases) / sizeof(kParseCases[0]) - 2].text;
    // Each escape such as \t or \n counts as one byte, so a change of white space in the row
    // changes the length as well.
    EXPECT_EQ(text.size(), 150u);
}

// Has no tree member: every row here must make the parse give up, which ParseToText shows as
// "(none)".
struct ErrorCase
{
    const char* what;
    const char* text;
    // Two lines where the scanner reports a fault of its own and the grammar then adds its syntax
    // error.
    const char* errors;
};

const ErrorCase kErrorCases[] = {
    { "a subshader without a pass", "Shader \"x\" {\n SubShader { }\n}", "error 2: Parse error: syntax error\n" },
    { "a missing closing brace", "Shader \"x\" {\nSubShader { Pass { } }\n", "error 3: Parse error: syntax error\n" },
    { "Lighting takes no property", "Shader \"x\" { SubShader { Pass { Lighting [_L] } } }", "error 1: Parse error: syntax error\n" },
    { "a state command after a texture stage", "Shader \"x\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", "error 1: Parse error: syntax error\n" },
    { "a Color property after a texture property without braces",
        "Shader \"x\" { Properties { _A (\"A\", 2D) = \"white\"\n _C (\"C\", Color) = (1,1,1,1) } SubShader { Pass { } } }",
        "error 2: Parse error: syntax error\n" },
    { "text after the shader", "Shader \"x\" { } Shader", "error 1: Parse error: syntax error\n" },
    { "a comment left open",
        "Shader \"x\" {\n/* SubShader { Pass { } }\n",
        "error 3: Parse error: Block comment not closed (EOF in comment)\nerror 3: Parse error: syntax error\n" },
    { "a warning directive without text",
        "Shader \"x\" {\n#warning\n}",
        "error 2: Parse error: #warning not terminated\nerror 2: Parse error: syntax error\n" },
    { "#LINE moves the reported line", "Shader \"x\" {\n#LINE 10\n SubShader { }\n}", "error 10: Parse error: syntax error\n" },
};

TEST(TintcraftParser, ErrorsStopTheParse)
{
    for (const ErrorCase& row : kErrorCases)
    {
        ShaderErrors errors;
        EXPECT_EQ(ParseToText(row.text, errors), "(none)") << row.what;
        EXPECT_EQ(ErrorsToText(errors), row.errors) << row.what;
    }
}

TEST(TintcraftParser, AZeroByteInsideTheTextEndsIt)
{
    // An array and not a pointer, so that sizeof covers the bytes after the inner zero; the 1
    // taken off below is the terminator that the literal adds.
    const char text[] = "Shader \"x\" { SubShader { Pass { } } \0 }";
    ShaderErrors errors;
    // The constructor with a length keeps the inner zero. The parser stops there with the shader's
    // own brace still open, hence the syntax error.
    EXPECT_EQ(ParseToText(std::string(text, sizeof(text) - 1), errors), "(none)");
    EXPECT_EQ(ErrorsToText(errors), "error 1: Parse error: syntax error\n");
    // A text whose shader is complete before a trailing zero byte parses.
    const char complete[] = "Shader \"x\" { }\0 garbage";
    ShaderErrors completeErrors;
    // Here the closing brace comes before the zero, so the grammar already has a whole shader and
    // the bytes after it are not read as tokens.
    EXPECT_EQ(ParseToText(std::string(complete, sizeof(complete) - 1), completeErrors), "Shader \"x\"\n");
    EXPECT_EQ(ErrorsToText(completeErrors), "");
}

// Runs the grammar as the pre-parse step does, to see its result.
class TintcraftGrammarResult : public testing::Test
{
protected:
    // Sets the parser globals, runs one parse and takes everything down again, also after a
    // failure. The result is that of yyparse: 0, 1 or 2.
    int Parse(const std::string& text)
    {
        Tintcraft::CreateDefaultShaderState(m_DefaultState);
        // The bottom entry is a member of the fixture, not a heap object, which is why the
        // deletion below starts at level 1.
        Tintcraft::g_StateStack.assign(1, &m_DefaultState);
        Tintcraft::g_ParserCurrentShader = &m_Shader;
        Tintcraft::g_ParserCurrentErrors = &m_Errors;
        // The globals must be set by now, since the scanner and the grammar actions work through
        // them. No allocator is set, so with g_ParserAllocator null ParserCopyText takes the token
        // texts from the shader label.
        SetupLexer(text.data(), text.size());
        const int result = yyparse();
        TearDownLexer();
        // A parse that fails leaves the states of its open levels on the stack; after a success
        // there should be none above the default.
        for (size_t level = 1; level < Tintcraft::g_StateStack.size(); ++level)
            KORVA_DELETE(Tintcraft::g_StateStack[level], kMemShader);
        // Deleting the states does not shrink the vector, so this still counts the levels that the
        // grammar had not popped. It has to be read before the clear.
        m_LevelsLeft = Tintcraft::g_StateStack.size();
        Tintcraft::g_StateStack.clear();
        // A parse that stops inside a pass can leave programs here that no tree has taken over.
        for (Tintcraft::ParserProgram*& program : Tintcraft::g_CurrentPrograms)
            KORVA_DELETE(program, kMemShader);
        // Both pointers lead to members of the fixture, which end with the test. With the error
        // pointer null, yyerror returns without reporting.
        Tintcraft::g_ParserCurrentShader = nullptr;
        Tintcraft::g_ParserCurrentErrors = nullptr;
        return result;
    }

    // Lives as long as the fixture, because g_StateStack points at it during the parse.
    Tintcraft::ParserShaderState m_DefaultState;
    Tintcraft::ParserShader m_Shader;
    ShaderErrors m_Errors;
    // Size of the state stack after the parse; 1 means that the default state alone was left.
    size_t m_LevelsLeft = 0;
};

TEST_F(TintcraftGrammarResult, SucceedsWithEveryLevelPopped)
{
    // Category, SubShader and Pass are nested here, so a level that failed to pop its state would
    // show in m_LevelsLeft.
    EXPECT_EQ(Parse("Shader \"x\" { Category { SubShader { Pass { } } } }"), 0);
    EXPECT_EQ(m_LevelsLeft, 1u);
    EXPECT_EQ(m_Shader.m_Name, "x");
    EXPECT_EQ(Tintcraft::g_LastParsedShaderName, "x");
}

TEST_F(TintcraftGrammarResult, SyntaxErrorGivesOne)
{
    // Cull is a known command with a word it does not accept, so the failure comes from the
    // grammar and gives 1, not the 2 of a full stack.
    EXPECT_EQ(Parse("Shader \"x\" { SubShader { Pass { Cull Sideways } } }"), 1);
    EXPECT_EQ(ErrorsToText(m_Errors), "error 1: Parse error: syntax error\n");
}

TEST_F(TintcraftGrammarResult, NestingPastTheStackLimitGivesTwo)
{
    std::string text = "Shader \"deep\" {\n";
    // 3000 open levels need more than kParserMaximumStackDepth, 10000 entries, so a level must
    // take more than three: 3 x 3000 = 9000 would still fit.
    for (int level = 0; level < 3000; ++level)
        text += "Category {";
    text += "\n";
    EXPECT_EQ(Parse(text), 2);
    EXPECT_EQ(ErrorsToText(m_Errors), "error 2: Parse error: memory exhausted\n");
}

TEST_F(TintcraftGrammarResult, NestingWithinTheStackLimitParses)
{
    std::string text = "Shader \"deep\" {";
    // Deep enough to outgrow the initial 200 entries, so the stack has to double several times,
    // yet below the limit that 3000 levels exceed.
    for (int level = 0; level < 1000; ++level)
        text += "Category {";
    text += "SubShader { Pass { } }";
    for (int level = 0; level < 1000; ++level)
        text += "}";
    text += "}";
    EXPECT_EQ(Parse(text), 0);
    // The categories add no nodes of their own; the one SubShader inside them is all that reaches
    // the tree.
    EXPECT_EQ(m_Shader.m_SubShaders.size(), 1u);
}

TEST(TintcraftParser, PlatformFilterOfSubPrograms)
{
    // The five sources are single letters, so a row can list the survivors briefly. "c" names no
    // platform and is kept for every renderer tested.
    const char* const text = "Shader \"x\" { SubShader { Pass { Program \"vp\" {"
                             " SubProgram \"d3d9 \" { \"a\" } SubProgram \"opengl \" { \"b\" } SubProgram { \"c\" }"
                             " SubProgram \"gles \" { \"d\" } SubProgram \"glesdesktop \" { \"e\" } } } } }";
    struct FilterCase
    {
        int renderer;
        // The kept sources in the order of the text, with a space between them.
        const char* kept;
    };
    // Renderer 0 keeps "b", the opengl source, and "c"; renderer 1 keeps "a", the d3d9 source, and
    // "c". Renderers 4 and 11 keep all five.
    const FilterCase cases[] = {
        { 0, "b c" }, { 1, "a c" }, { 4, "a b c d e" }, { 5, "c" }, { 8, "c d" }, { 10, "c e" }, { 11, "a b c d e" },
    };
    for (const FilterCase& row : cases)
    {
        ShaderErrors errors;
        const std::string shaderText = text;
        Tintcraft::ParserShader* shader = Tintcraft::PreParseShader(shaderText.data(), shaderText.size(), (GfxDeviceRenderer)row.renderer, errors);
        // An assertion that ends the test, because the lines below follow the pointer.
        ASSERT_NE(shader, nullptr);
        std::string kept;
        // The downcast holds because the text has an ordinary Pass as its first and sole pass.
        const Tintcraft::ParserPass* pass = static_cast<const Tintcraft::ParserPass*>(shader->m_SubShaders[0]->m_Passes[0]);
        // The vertex program exists for each row, as "c" always survives. The separator goes
        // before every source but the first, so "a" and "c" join to "a c".
        for (const Tintcraft::ParserSubProgram* subProgram : pass->m_Programs[Tintcraft::kParserProgramVertex]->m_SubPrograms)
            kept += (kept.empty() ? "" : " ") + subProgram->m_Source;
        EXPECT_EQ(kept, row.kept) << "renderer " << row.renderer;
        KORVA_DELETE(shader, kMemShader);
    }
}

TEST(TintcraftParser, AParseThatGaveUpInADroppedSubProgramLeavesNoTrace)
{
    ShaderErrors errors;
    // The text ends inside a d3d9 SubProgram, which an OpenGL parse drops, so the parse gives up
    // while it is still discarding.
    EXPECT_EQ(ParseToText("Shader \"a\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { Vector", errors), "(none)");
    ShaderErrors secondErrors;
    // Had the discarding carried over, "kept" would be missing from this tree.
    EXPECT_EQ(ParseToText("Shader \"b\" { SubShader { Pass { Program \"vp\" { SubProgram { \"kept\" } } } } }", secondErrors),
        "Shader \"b\"\n  SubShader\n    Pass\n      Program \"vp\"\n        SubProgram\n          Source \"kept\"\n");
}

TEST(TintcraftParser, SkipsTheUtf8Signature)
{
    ShaderErrors errors;
    // The last hex escape ends at the S, which is not a hex digit. A text starting with a letter
    // from A to F would be drawn into the escape and need a split literal.
    EXPECT_EQ(ParseToText("\xEF\xBB\xBFShader \"x\" { }", errors), "Shader \"x\"\n");
    EXPECT_EQ(ErrorsToText(errors), "");
    // The signature alone is an empty text.
    ShaderErrors signatureErrors;
    EXPECT_EQ(ParseToText("\xEF\xBB\xBF", signatureErrors), "(none)");
    EXPECT_EQ(ErrorsToText(signatureErrors), "error 1: Parse error: syntax error\n");
}

TEST(TintcraftParser, StateIsResetAfterEachParse)
{
    ShaderErrors errors;
    // Stops inside an open Pass on purpose: the failing path, with states still on the stack, must
    // reset the globals too. The returned text is of no interest.
    ParseToText("Shader \"first\" { SubShader { Pass {", errors);
    EXPECT_EQ(Tintcraft::g_ParserCurrentShader, nullptr);
    EXPECT_EQ(Tintcraft::g_ParserCurrentErrors, nullptr);
    EXPECT_EQ(Tintcraft::g_ParserAllocator, nullptr);
    // Empty, not one entry: the default state at the bottom must go as well, since it belongs to
    // the parse that has ended.
    EXPECT_TRUE(Tintcraft::g_StateStack.empty());
    for (Tintcraft::ParserProgram* program : Tintcraft::g_CurrentPrograms)
        EXPECT_EQ(program, nullptr);
    // The name is kept although the parse failed, as the Shader line had been read by then.
    EXPECT_EQ(Tintcraft::g_LastParsedShaderName, "first");
    // The next parse starts afresh.
    ShaderErrors secondErrors;
    EXPECT_EQ(ParseToText("Shader \"second\" { }", secondErrors), "Shader \"second\"\n");
    EXPECT_EQ(ErrorsToText(secondErrors), "");
    // Until this call the name is "second", from the parse above.
    Tintcraft::ResetParserState();
    EXPECT_EQ(Tintcraft::g_LastParsedShaderName, "");
}
}
