// Working blocks of the triangle stripper: the links, edge records and joined strip of a mesh
// past some ten thousand triangles live for one call and go back to the system when freed, so
// they are asked of it in whole huge pages where it offers them, one fault per 2 MiB instead of
// one per 4 KiB.
#pragma once

#include <cstddef>

namespace Korva
{
    // Blocks of kMemGeometry; any size, null only when out of memory.
    void* AllocateWorkingBlock(size_t bytes);
    // Keeps the first min(old, new) bytes, as a reallocation does.
    void* ReallocateWorkingBlock(void* block, size_t bytes);
    void FreeWorkingBlock(void* block);
}
