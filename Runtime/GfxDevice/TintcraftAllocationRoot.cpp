// The shader library's allocation root and the scope that makes it current.
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace Tintcraft
{
void* gTintcraftContainer = nullptr;

TintcraftAllocationScope::TintcraftAllocationScope()
    : m_Pushed(gTintcraftContainer != nullptr && push_allocation_root(gTintcraftContainer, false))
{
}

TintcraftAllocationScope::~TintcraftAllocationScope()
{
    if (m_Pushed)
        pop_allocation_root();
}
}
