// The native value behind a script MaterialPropertyBlock: the block and a reference count. The
// script object holds one reference from InitBlock to DestroyBlock, which its finaliser may call
// on the runtime's finaliser thread, so the count changes only atomically.
#pragma once

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

struct MonoMaterialPropertyBlock : public MaterialPropertyBlock
{
    std::atomic<int> refCount { 1 };

    static MonoMaterialPropertyBlock* Create() { return KORVA_NEW(MonoMaterialPropertyBlock, kMemNewDelete)(); }

    void Retain() { refCount.fetch_add(1); }
    // The release that brings the count to 0 frees the block, whichever thread makes it.
    void Release()
    {
        if (refCount.fetch_sub(1) == 1)
        {
            MonoMaterialPropertyBlock* self = this;
            KORVA_DELETE(self, kMemNewDelete);
        }
    }
};
