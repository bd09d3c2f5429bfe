// The display list's recorded block and its shared reference count.
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size)
    : m_Data(kMemGfxThread)
{
    m_Data.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_Data.data(), data, size);
}

void ThreadedDisplayList::Release()
{
    // The thread that takes the count to 0 sees every write the others made before theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        ThreadedDisplayList* self = this;
        KORVA_DELETE(self, kMemGfxThread);
    }
}

void ThreadedDisplayList::Patch(ThreadedStreamBuffer&)
{
    // Patch records come with display-list recording; until then no list has any.
}
