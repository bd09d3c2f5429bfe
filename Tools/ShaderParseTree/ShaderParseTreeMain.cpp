// KorvaShaderParseTree: parses a shader text file and prints its parse tree, then its errors and
// warnings, one a line.
//   KorvaShaderParseTree shader.txt
// The exit status is 0 when the text parsed without errors, 1 otherwise, 2 for bad usage.
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tools/ShaderParseTree/ParseTreeText.h"

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    if (argc != 2)
    {
        fprintf(stderr, "usage: KorvaShaderParseTree shader.txt\n");
        return 2;
    }
    std::string text;
    if (!ReadStringFromFile(&text, argv[1]))
    {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    ShaderErrors errors;
    Tintcraft::ParserShader* shader = Tintcraft::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
    if (shader != nullptr)
        fputs(ParseTreeToText(*shader).c_str(), stdout);
    else
        puts("(no parse tree)");
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
        printf("%s line %d: %s\n", error.warning ? "warning" : "error", error.line, error.message.c_str());
    const bool parsed = shader != nullptr && !errors.HasErrors();
    KORVA_DELETE(shader, kMemShader);
    Tintcraft::CleanupTintcraft();
    return parsed ? 0 : 1;
}
