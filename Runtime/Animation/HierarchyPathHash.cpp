// Path hashing of an animated hierarchy.
#include "Runtime/Animation/HierarchyPathHash.h"

kinetra::crc32 AppendPathToHash(const kinetra::crc32& path, const char* name)
{
    kinetra::crc32 result = path;
    if (result.GetRegister() != 0xFFFFFFFFu)
        result.ProcessBytes("/", 1);
    result.ProcessText(name);
    return result;
}
