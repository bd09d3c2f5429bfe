// Releasing a display list's references.
#include "Runtime/GfxDevice/GfxDisplayList.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Drops one reference; fetch_sub returns the count before the decrement, so 1 means the last
// holder deletes.
void GfxDisplayList::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    GfxDisplayList* self = this;
    KORVA_DELETE(self, kMemGfxDevice);
}
