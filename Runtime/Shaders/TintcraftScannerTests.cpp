// Tests of the Tintcraft scanner: keywords in any case, the scanner states, token values, line
// counting, the directives and block comments, and the end of the text at a zero byte.
#include "Runtime/Shaders/TintcraftParser.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/TintcraftGrammar.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Pairs a token value with the spelling the expected strings use, so a mismatch in a test reads as
// words and not as numbers.
struct TokenName
{
    int token;
    const char* name;
};

// The tokens these tests meet; a token with a value is written name:value.
const TokenName kTokenNames[] = {
    { TOKEN_SubShader, "SubShader" }, { TOKEN_Pass, "Pass" }, { TOKEN_ZTest, "ZTest" }, { TOKEN_Off, "Off" },
    { TOKEN_On, "On" }, { TOKEN_ColorMask, "ColorMask" }, { TOKEN_SetTexture, "SetTexture" }, { TOKEN_Stencil, "Stencil" },
    { TOKEN_StencilPass, "StencilPass" }, { TOKEN_Combine, "Combine" }, { TOKEN_One, "One" }, { TOKEN_Blend, "Blend" },
    { TOKEN_Fog, "Fog" }, { TOKEN_Mode, "Mode" }, { TOKEN_Bind, "Bind" }, { TOKEN_ColorMaterial, "ColorMaterial" },
    { TOKEN_TexGen, "TexGen" }, { TOKEN_Color, "Color" }, { TOKEN_Lerp, "Lerp" }, { TOKEN_Float, "Float" },
    { TOKEN_Shader, "Shader" },
    { TOKEN_CompareFunction, "CompareFunction" }, { TOKEN_ColorMaskBits, "ColorMaskBits" },
    { TOKEN_StencilOperation, "StencilOperation" }, { TOKEN_CombinerSource, "CombinerSource" },
    { TOKEN_BlendFactor, "BlendFactor" }, { TOKEN_FogMode, "FogMode" }, { TOKEN_VertexInput, "VertexInput" },
    { TOKEN_ColorMaterialMode, "ColorMaterialMode" }, { TOKEN_TexGenMode, "TexGenMode" },
    { TOKEN_TextureDimension, "TextureDimension" }, { TOKEN_CullFace, "CullFace" },
};

// Turns the token just read into text. The value of a token sits in the global yylval, so this has
// to run before the next yylex call replaces it.
std::string DescribeToken(int token)
{
    if (token == TOKEN_Identifier || token == TOKEN_String || token == TOKEN_PropertyRef)
    {
        const char* kind = token == TOKEN_Identifier ? "Identifier" : token == TOKEN_String ? "String" : "PropertyRef";
        std::string text = std::string(kind) + ":" + yylval.text;
        // The scanner hands over the text of these three tokens as an allocation of its own, so it
        // is copied into the result first and freed afterwards.
        Tintcraft::ParserFreeText(yylval.text);
        return text;
    }
    if (token == TOKEN_Number)
        return "Number:" + FloatToString(yylval.number, "%g");
    for (const TokenName& name : kTokenNames)
    {
        if (name.token != token)
            continue;
        // Whether a token carries a code is decided by its place in the grammar's numbering:
        // tokens from TOKEN_CullFace to TOKEN_ColorMaskBits do. A coded token declared outside
        // that run would be described without its code.
        if (token >= TOKEN_CullFace && token <= TOKEN_ColorMaskBits)
            return std::string(name.name) + ":" + IntToString(yylval.code);
        return name.name;
    }
    // Single characters are their own token value, so '{' comes out as the character between
    // quotes. Named tokens have to be looked up before this point.
    if (token < 256)
        return std::string("'") + (char)token + "'";
    // A token absent from kTokenNames still gives readable output, its number, and the comparison
    // then fails on it visibly.
    return "token" + IntToString(token);
}

class TintcraftScanner : public testing::Test
{
protected:
    // The scanner reports through a global pointer, which is aimed at this fixture's list for one
    // test and cleared again, so it never points into a destroyed fixture.
    void SetUp() override { Tintcraft::g_ParserCurrentErrors = &m_Errors; }
    void TearDown() override { Tintcraft::g_ParserCurrentErrors = nullptr; }

    // The tokens up to the end token, separated by single spaces.
    std::string Scan(const std::string& text)
    {
        // The size is passed along with the pointer, so bytes after a zero byte are within the
        // scanner's reach and the tests can tell that it stops there by itself.
        SetupLexer(text.data(), text.size());
        std::string tokens;
        for (int token = yylex(); token != 0; token = yylex())
            tokens += (tokens.empty() ? "" : " ") + DescribeToken(token);
        // The line is read before the extra yylex call and before TearDownLexer, so it is the line
        // at which the end token was met.
        m_LineAtEnd = Tintcraft::GetParserLine();
        // The end token stays the answer, without reading further.
        m_TokenAfterEnd = yylex();
        TearDownLexer();
        return tokens;
    }

    std::string ErrorsText() const
    {
        // One line per entry, such as "warning 2: look here ". The list grows over all scans of a
        // test until it is cleared.
        std::string text;
        for (const ShaderErrors::ShaderError& error : m_Errors.GetErrors())
            text += Format("%s %d: %s\n", error.warning ? "warning" : "error", error.line, error.message.c_str());
        return text;
    }

    ShaderErrors m_Errors;
    int m_LineAtEnd = 0;
    // Starts at -1, so a test that never scanned cannot pass for one that got the end token, 0.
    int m_TokenAfterEnd = -1;
};

struct ScanCase
{
    const char* what;
    const char* text;
    const char* tokens;
};

// Each row is scanned from a fresh setup, so no state carries over from the row before. Many rows
// show one word read differently by context: Off is FogMode:0 after Mode but a plain Off after the
// closing brace. Codes can be checked against each other: A gives 1, RGB 14 and rgba 15, so the
// mask letters add up as bits; ATTR3 gives 16 and ATTR15 gives 28, both 13 plus the number.
const ScanCase kScanCases[] = {
    { "keywords in any letter case", "subshader SUBSHADER SubShader", "SubShader SubShader SubShader" },
    { "a comparison returns to the initial state", "ZTest LEqual SetTexture", "ZTest CompareFunction:4 SetTexture" },
    { "Off leaves the comparison state", "ZTest Off SetTexture", "ZTest Off Identifier:SetTexture" },
    { "colour mask letters", "ColorMask RGB ColorMask A ColorMask 0 ColorMask rgba", "ColorMask ColorMaskBits:14 ColorMask ColorMaskBits:1 ColorMask ColorMaskBits:0 ColorMask ColorMaskBits:15" },
    { "a mask word longer than the letters is an identifier", "ColorMask RGBX", "ColorMask Identifier:RGBX" },
    { "property references", "[_Color] [Enum(One, Two)] [ x]", "PropertyRef:_Color PropertyRef:Enum(One, Two) '[' Identifier:x ']'" },
    { "numbers have no plus and no exponent", "-.5 +1 1e5 2.", "Number:-0.5 '+' Number:1 Number:1 Identifier:e5 Number:2" },
    { "a dimension is longer than a number", "2D 2 2.5", "TextureDimension:2 Number:2 Number:2.5" },
    { "stencil words", "Stencil { Pass Zero Always } Pass Zero", "Stencil '{' StencilPass StencilOperation:1 CompareFunction:8 '}' Pass BlendFactor:0" },
    { "texture stage words", "SetTexture [_T] { combine One - texture Lerp(constant alpha) }", "SetTexture PropertyRef:_T '{' Combine One '-' CombinerSource:1 Lerp '(' CombinerSource:6 ')' '}'" },
    { "an alpha source needs exactly one blank", "SetTexture Previous Alpha Previous  Alpha", "SetTexture CombinerSource:4 CombinerSource:0 Identifier:Alpha" },
    { "One is a blend factor outside a stage", "Blend One OneMinusSrcAlpha ConstantColor", "Blend BlendFactor:1 BlendFactor:10 BlendFactor:1" },
    { "fog words", "Fog { Mode Off Color } Off", "Fog '{' Mode FogMode:0 Color '}' Off" },
    { "Color after Bind is a vertex input", "Bind \"Color\", Color Color", "Bind String:Color ',' VertexInput:2 Color" },
    { "numbered vertex inputs", "Bind \"a\" TexCoord7 Bind \"b\" ATTR15 Bind \"c\" ATTR3", "Bind String:a VertexInput:12 Bind String:b VertexInput:28 Bind String:c VertexInput:16" },
    { "colour material skips other characters", "ColorMaterial ; x AmbientAndDiffuse Pass", "ColorMaterial ColorMaterialMode:2 Pass" },
    { "texture coordinate generation", "SetTexture TexGen CubeReflect Combine", "SetTexture TexGen TexGenMode:4 Combine" },
    { "Front and Back are cull faces", "Front Back", "CullFace:1 CullFace:2" },
    { "nested comments", "/* a /* b */ c */ Pass /***/ Pass", "Pass Pass" },
    { "line comments", "Pass // SubShader\nPass", "Pass Pass" },
    { "a string keeps its line breaks", "\"a\nb\"", "String:a\nb" },
    { "high bytes are character tokens", "\xC3\xA9", "'\xC3' '\xA9'" },
};

TEST_F(TintcraftScanner, TokensAndStates)
{
    for (const ScanCase& row : kScanCases)
        EXPECT_EQ(Scan(row.text), row.tokens) << row.what;
    // Errors pile up over all rows, so this single check covers the whole table.
    EXPECT_EQ(ErrorsText(), "");
}

// The whole literal, zero bytes included.
template<size_t N>
std::string WithZeroBytes(const char (&literal)[N])
{
    // N counts the terminator the compiler appends, hence N - 1. Building the string from the
    // pointer alone would stop at the first zero byte and lose what the test is about.
    return std::string(literal, N - 1);
}

TEST_F(TintcraftScanner, EndsTheTextAtAZeroByte)
{
    EXPECT_EQ(Scan(WithZeroBytes("Pass\0SubShader")), "Pass");
    EXPECT_EQ(m_TokenAfterEnd, 0);
    // The closing quote lies beyond the zero byte, so no string is formed: the opening quote
    // becomes a character token and x an identifier.
    EXPECT_EQ(Scan(WithZeroBytes("\"x\0y\" Pass")), "'\"' Identifier:x");
    EXPECT_EQ(Scan(WithZeroBytes("Pass // a\0\nPass")), "Pass");
    EXPECT_EQ(ErrorsText(), "");
    // Inside a comment or a directive the zero byte ends the text as the end of the text would.
    EXPECT_EQ(Scan(WithZeroBytes("Pass /* a \0 */ Pass")), "Pass");
    EXPECT_EQ(Scan(WithZeroBytes("#LINE 7\0\nPass")), "");
    EXPECT_EQ(m_LineAtEnd, 7);
    EXPECT_EQ(ErrorsText(), "error 1: Parse error: Block comment not closed (EOF in comment)\n");
}

struct LineCase
{
    const char* what;
    const char* text;
    int line;
};

const LineCase kLineCases[] = {
    { "CR LF, LF CR, CR and LF count one line each", "a\r\nb\n\rc\rd\ne", 5 },
    { "LF CR LF CR is two line breaks", "a\n\r\n\rb", 3 },
    { "a string over three lines", "\"one\ntwo\r\nthree\"", 3 },
    { "line breaks inside comments", "/* a\n /* b\r\n */ \n*/", 4 },
    { "colour material text", "ColorMaterial\nAmbientAndDiffuse", 2 },
    { "#LINE sets the next line", "#LINE 10\nPass", 10 },
    { "#LINE takes a whole CR LF", "#line 10\r\nPass", 10 },
    { "#LINE skips blanks between digits", "#LINE 1 2\t3\nx", 123 },
    { "#LINE without digits", "#LINE\nx", 0 },
    { "#LINE past the int range saturates", "#LINE 99999999999999999999999\nx", INT_MAX },
    { "lines after the largest line stay there", "#LINE 2147483647\n\n\"a\nb\" /*\n*/ #WARNING w\nx", INT_MAX },
    { "a #WARNING line counts once", "#WARNING w\r\nx", 2 },
};

TEST_F(TintcraftScanner, CountsLines)
{
    for (const LineCase& row : kLineCases)
    {
        // The tokens are dropped on purpose; only the line recorded by Scan matters here.
        Scan(row.text);
        EXPECT_EQ(m_LineAtEnd, row.line) << row.what;
    }
}

TEST_F(TintcraftScanner, LineDirectiveTakesAtMost255Digits)
{
    // The 256th digit ends the number and goes with it; the digits after it are a number.
    const std::string text = "#LINE " + std::string(255, '1') + "23";
    EXPECT_EQ(Scan(text), "Number:3");
    // 255 ones are far beyond the int range, so the line saturates.
    EXPECT_EQ(m_LineAtEnd, INT_MAX);
}

struct DirectiveCase
{
    const char* what;
    const char* text;
    const char* tokens;
    const char* errors;
};

const DirectiveCase kDirectiveCases[] = {
    { "a warning at its line", "Pass\n#WARNING look here \nPass", "Pass Pass", "warning 2: look here \n" },
    { "an error does not end the text", "#error  bad thing\nPass", "Pass", "error 1: bad thing\n" },
    { "a warning without text", "Pass #WARNING\nPass", "Pass", "error 1: Parse error: #warning not terminated\n" },
    { "an error at the end of the text", "Pass\n#ERROR broken", "Pass", "error 2: Parse error: #error not terminated\n" },
    { "a comment left open", "Pass /* a /* b */\n", "Pass", "error 2: Parse error: Block comment not closed (EOF in comment)\n" },
};

TEST_F(TintcraftScanner, DirectivesAndOpenComments)
{
    for (const DirectiveCase& row : kDirectiveCases)
    {
        // Without the reset, each row would also see the errors of the rows before it.
        m_Errors.Clear();
        EXPECT_EQ(Scan(row.text), row.tokens) << row.what;
        EXPECT_EQ(ErrorsText(), row.errors) << row.what;
        EXPECT_EQ(m_TokenAfterEnd, 0) << row.what;
    }
}
}
