// libFuzzer target of the shader parse: every input is parsed as a shader text (zero bytes and
// all), and a parse tree that comes back is written as text, so that every record the grammar
// built is read once. Log output is dropped to keep the runs fast.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/ShaderParseTree/ParseTreeText.h"

namespace
{
// Long enough for deep nesting past the parser's stack limit.
const size_t kMaximumShaderInputBytes = 131072;

bool DropShaderLogEntry(LogType, const char*, va_list)
{
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropShaderLogEntry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = size < kMaximumShaderInputBytes ? size : kMaximumShaderInputBytes;
    ShaderErrors errors;
    Tintcraft::ParserShader* shader = Tintcraft::PreParseShader((const char*)data, size, kGfxRendererOpenGL, errors);
    if (shader != nullptr)
    {
        const std::string text = ParseTreeToText(*shader);
        KORVA_DELETE(shader, kMemShader);
    }
    return 0;
}
