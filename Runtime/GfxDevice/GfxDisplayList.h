// GfxDisplayList: device calls recorded once and replayed with Call, kept alive by a reference
// count that the main thread and the render thread both change. Devices that record make their
// own kind of list; the recording caller holds the first reference.
#pragma once

#include <atomic>

class GfxDisplayList
{
public:
    GfxDisplayList() = default;
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    // Replays the recorded calls on the device that recorded them.
    virtual void Call() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The last reference deletes the list (allocated under kMemGfxDevice).
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Through Release only, so that no reference outlives the list.
    virtual ~GfxDisplayList() = default;

private:
    std::atomic<int> m_RefCount { 1 };
};
