#include "Runtime/Utilities/Word.h"

#include <cstdio>

namespace
{
// Formatted texts are cut to this many bytes, terminator included.
const size_t kFormatBufferSize = 10240;
}

int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    va_list copy;
    va_copy(copy, args);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    return std::string(buffer);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}
