// The parse entry and its pre-parse step: the parser's state for one text, the default render
// state, and the platform filter of SubPrograms.
#include "Runtime/Shaders/ShaderParseEntry.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Tintcraft
{
namespace
{
// The temporary strings of one parse; larger totals spill into kMemTempOverflow.
const int kParserStringBlockSize = 0x8000;

// The pattern each renderer kind keeps, by kind 0 to 10; null keeps every SubProgram. Kind 5
// is handled apart: it drops every SubProgram that names a platform.
const char* const kRendererPlatformPatterns[] = {
    "opengl", "d3d9", "d3d11", "ps3", nullptr, nullptr, "xbox360", nullptr, "gles ", "flash", "glesdesktop "
};
const int kRendererDropsEveryPlatform = 5;

// Wraps a plain number for the state fields that can hold either a constant or a reference by
// name, as the fog fields below do.
ParserFloatValue DefaultStateConstant(float value)
{
    return ParserFloatValue(value);
}
}

void CreateDefaultShaderState(ParserShaderState& state)
{
    state.m_ZTest = DefaultStateConstant(4.0f);
    state.m_ZWrite = DefaultStateConstant(1.0f);
    state.m_AlphaTest = DefaultStateConstant(0.0f);
    state.m_AlphaTestValue = DefaultStateConstant(0.0f);
    state.m_Shininess = DefaultStateConstant(0.0f);
    state.m_Culling = DefaultStateConstant(2.0f);
    state.m_OffsetFactor = DefaultStateConstant(0.0f);
    state.m_OffsetUnits = DefaultStateConstant(0.0f);
    state.m_Lighting = false;
    state.m_AlphaToMask = DefaultStateConstant(0.0f);
    state.m_SrcBlend = DefaultStateConstant(1.0f);
    state.m_DestBlend = DefaultStateConstant(0.0f);
    state.m_SrcBlendAlpha = DefaultStateConstant(1.0f);
    state.m_DestBlendAlpha = DefaultStateConstant(0.0f);
    state.m_BlendOp = DefaultStateConstant(0.0f);
    state.m_BlendOpAlpha = DefaultStateConstant(0.0f);
    state.m_ColorMask = DefaultStateConstant(15.0f);
    state.m_Color = ParserVectorValue(0.0f, 0.0f, 0.0f, 1.0f);
    state.m_MatDiffuse = ParserVectorValue(0.0f, 0.0f, 0.0f, 1.0f);
    state.m_MatAmbient = ParserVectorValue(0.0f, 0.0f, 0.0f, 1.0f);
    state.m_MatSpecular = ParserVectorValue(0.0f, 0.0f, 0.0f, 1.0f);
    state.m_MatEmission = ParserVectorValue(0.0f, 0.0f, 0.0f, 1.0f);
    state.m_SeparateSpecular = false;
    // The unsuffixed, Front and Back groups start with the same four values (0, 0, 0 and 8). A
    // changed default belongs in all three, or an untouched state would treat the groups
    // differently.
    state.m_StencilPass = DefaultStateConstant(0.0f);
    state.m_StencilFail = DefaultStateConstant(0.0f);
    state.m_StencilZFail = DefaultStateConstant(0.0f);
    state.m_StencilComp = DefaultStateConstant(8.0f);
    state.m_StencilPassFront = DefaultStateConstant(0.0f);
    state.m_StencilFailFront = DefaultStateConstant(0.0f);
    state.m_StencilZFailFront = DefaultStateConstant(0.0f);
    state.m_StencilCompFront = DefaultStateConstant(8.0f);
    state.m_StencilPassBack = DefaultStateConstant(0.0f);
    state.m_StencilFailBack = DefaultStateConstant(0.0f);
    state.m_StencilZFailBack = DefaultStateConstant(0.0f);
    state.m_StencilCompBack = DefaultStateConstant(8.0f);
    state.m_StencilReadMask = DefaultStateConstant(255.0f);
    state.m_StencilWriteMask = DefaultStateConstant(255.0f);
    state.m_StencilRef = DefaultStateConstant(0.0f);
    // The fog values start as property names instead of constants. The colour is first built as a
    // default vector and then given its name through m_Ref.
    state.m_FogStart = ParserFloatValue::Reference("korva_FogStart");
    state.m_FogEnd = ParserFloatValue::Reference("korva_FogEnd");
    state.m_FogDensity = ParserFloatValue::Reference("korva_FogDensity");
    state.m_FogColor = ParserVectorValue();
    state.m_FogColor.m_Ref.Init("korva_FogColor");
    state.m_FogMode = -1;
    state.m_ColorMaterial = 0;
    state.m_LOD = 0;
}

bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platform)
{
    if (platform == nullptr)
        return false;
    const int kind = (int)renderer;
    if (kind == kRendererDropsEveryPlatform)
        return true;
    // A kind outside the table keeps every SubProgram, as a null pattern does. A new renderer kind
    // therefore filters nothing until it gets an entry.
    if (kind < 0 || kind >= (int)(sizeof(kRendererPlatformPatterns) / sizeof(kRendererPlatformPatterns[0])))
        return false;
    const char* pattern = kRendererPlatformPatterns[kind];
    if (pattern == nullptr)
        return false;
    // The pattern may stand anywhere in the text, so one text can name several platforms. The
    // space that ends some patterns matters: for kind 8, "gles " is not found in "glesdesktop ",
    // so that variant is dropped, while "gles " itself is kept.
    return std::strstr(platform, pattern) == nullptr;
}

ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors)
{
    // The scanner and grammar keep one parse's state in globals; a nested parse would corrupt it.
    if (g_ParserCurrentShader != nullptr)
    {
        // This goes to the log and not into errors, so the caller gets null with no entry added to
        // its list. Returning before any global is written keeps the running parse intact.
        ErrorString("A shader cannot be parsed while another shader is being parsed");
        return nullptr;
    }
    // Skips a UTF-8 signature, EF BB BF. The length test comes first so that no byte past a short
    // text is read; a text of exactly three signature bytes goes on with length 0.
    if (length > 2 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    g_ParserCurrentRendererType = renderer;
    ParserShaderState* defaultState = KORVA_NEW(ParserShaderState, kMemShader)();
    CreateDefaultShaderState(*defaultState);
    g_StateStack.clear();
    // The default state is the bottom entry of the stack for the whole parse, and the cleanup
    // below relies on finding it there.
    g_StateStack.push_back(defaultState);
    g_ParserCurrentErrors = &errors;
    g_LastParsedShaderName.clear();
    ParserShader* shader = KORVA_NEW(ParserShader, kMemShader)();
    g_ParserCurrentShader = shader;
    // Cleared before the parse because the cleanup afterwards deletes whatever these slots still
    // hold.
    for (ParserProgram*& program : g_CurrentPrograms)
        program = nullptr;

    int result;
    {
        TintcraftAllocationScope allocationScope;
        // The allocator has to exist before the scanner starts and is deleted once the scanner is
        // torn down. Nothing that outlives this block may point into its strings.
        g_ParserAllocator = KORVA_NEW(StackAllocator, kMemShader)(kParserStringBlockSize, "ALLOC_TEMP_STRINGS");
        SetupLexer(text, length);
        result = yyparse();
        TearDownLexer();
        KORVA_DELETE(g_ParserAllocator, kMemShader);
    }

    // A null current shader is what lets the next parse in, so it is reset on success and on
    // failure alike. The error pointer is dropped too, since the list belongs to the caller.
    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;
    // Programs of a pass that never closed, or of a level without a pass, reach no record.
    for (ParserProgram*& program : g_CurrentPrograms)
        KORVA_DELETE(program, kMemShader);
    // States above the bottom one were left by a parse that stopped inside a pass. The default
    // state is excluded here and deleted through its own pointer below, so it is not freed twice.
    while (g_StateStack.size() > 1)
    {
        KORVA_DELETE(g_StateStack.back(), kMemShader);
        g_StateStack.pop_back();
    }
    g_StateStack.clear();
    // Gives the capacity back as well, which clear alone would keep in this global between parses.
    g_StateStack.shrink_to_fit();
    KORVA_DELETE(defaultState, kMemShader);

    if (result != 0)
    {
        // A failed grammar run can leave a half-filled tree, which is not handed out. A zero
        // result does not mean a text without errors; BuildFromParseTree tests for those.
        KORVA_DELETE(shader, kMemShader);
        return nullptr;
    }
    return shader;
}

namespace
{
IntShader* BuildFromParseTree(const ParserShader& tree, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors)
{
    // The grammar can finish and still have reported errors. The build is then skipped, but
    // ParseShader still passes the tree on.
    if (errors.HasErrors())
        return nullptr;
    IntShader* shader = IntShader::CreateFromParsedShader(tree, dependencies, useStoredDependencies, errors);
    // A null result passes through unchanged. Only a shader that was built but has no subshader
    // left goes on to the code below.
    if (shader == nullptr || shader->GetSubShaderCount() > 0)
        return shader;
    // The last argument makes this a warning, so HasErrors stays false although the result is
    // null. A text that declares its fallback off gets the same null without a message.
    if (!tree.m_FallbackOff)
        errors.AddShaderError(KorvaStr("No subshaders can run on this graphics card"), -1, true);
    KORVA_DELETE(shader, kMemShader);
    return nullptr;
}
}

IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool useStoredDependencies, ParserShader** outTree, ShaderErrors& errors, GfxDeviceRenderer renderer)
{
    // Comes before the parse, so that messages of this run are not cleared with the old ones.
    errors.ClearNonProgramErrors();
    ParserShader* tree = PreParseShader(text, length, renderer, errors);
    IntShader* shader = tree != nullptr ? BuildFromParseTree(*tree, dependencies, useStoredDependencies, errors) : nullptr;
    // outTree is written even when there is no tree, so the caller's pointer is set to null then.
    // It can also receive a tree while the returned shader is null.
    if (outTree != nullptr)
        *outTree = tree;
    else
        KORVA_DELETE(tree, kMemShader);
    return shader;
}
}
