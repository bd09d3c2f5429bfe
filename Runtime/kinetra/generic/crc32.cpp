// Hashing of zero-terminated names.
#include "Runtime/kinetra/generic/crc32.h"

#include <cstring>

namespace kinetra
{
void crc32::ProcessText(const char* text)
{
    ProcessBytes(text, strlen(text));
}

uint32_t processCRC32(const char* text)
{
    crc32 hash;
    hash.ProcessText(text);
    return hash.Checksum();
}
}
