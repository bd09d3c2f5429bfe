// The shared reference count of display lists.
#include "Runtime/GfxDevice/GfxDisplayList.h"

#include "Runtime/Allocator/MemoryMacros.h"

void GfxDisplayList::Release()
{
    // The thread that takes the count to 0 sees every write the others made before theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        GfxDisplayList* self = this;
        KORVA_DELETE(self, kMemGfxThread);
    }
}
