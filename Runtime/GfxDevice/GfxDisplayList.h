// GfxDisplayList: a recorded piece of device work that is played again with Call. A device that
// records (BeginRecording / EndRecording) hands one out with one reference; whoever drops the last
// reference destroys it, on whichever thread that happens.
#pragma once

#include <atomic>

class GfxDisplayList
{
public:
    // Lists are destroyed through Release only, so that no reference outlives them.
    virtual ~GfxDisplayList() {}

    // Plays the recorded work on the device that recorded it, with the values current now.
    virtual void Call() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Destroys the list when this was the last reference. Lists are made with KORVA_NEW under
    // kMemGfxThread.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

protected:
    GfxDisplayList() = default;

private:
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    std::atomic<int> m_RefCount { 1 };
};
