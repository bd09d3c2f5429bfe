// The parser's process-wide state, its error report and the token texts of the current parse.
#include "Runtime/Shaders/TintcraftParser.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Utilities/Word.h"

// The scanner's line counter.
extern int yylineno;

namespace Tintcraft
{
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
GfxDeviceRenderer g_ParserCurrentRendererType = kGfxRendererOpenGL;
StackAllocator* g_ParserAllocator = nullptr;
std::vector<ParserShaderState*> g_StateStack;
ParserProgram* g_CurrentPrograms[6] = {};
std::string g_LastParsedShaderName;

int GetParserLine()
{
    return yylineno;
}

char* ParserCopyText(const char* text, size_t length)
{
    // Outside a parse (the scanner on its own) the texts come from the shader label.
    char* copy = g_ParserAllocator != nullptr ? (char*)g_ParserAllocator->Allocate(length + 1, 1) : (char*)KORVA_MALLOC_ALIGNED(kMemShader, length + 1, 1);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ParserFreeText(char* text)
{
    if (text == nullptr)
        return;
    if (g_ParserAllocator != nullptr)
        g_ParserAllocator->Deallocate(text);
    else
        KORVA_FREE(kMemShader, text);
}

void ResetParserState()
{
    g_LastParsedShaderName.clear();
    g_LastParsedShaderName.shrink_to_fit();
    g_StateStack.clear();
    g_StateStack.shrink_to_fit();
}
}

void yyerror(const char* message)
{
    if (Tintcraft::g_ParserCurrentErrors == nullptr)
        return;
    Tintcraft::g_ParserCurrentErrors->AddShaderError(KorvaStr(Format("Parse error: %s", message).c_str()), yylineno, false);
}
