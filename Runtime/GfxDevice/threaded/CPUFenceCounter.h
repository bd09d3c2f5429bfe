// CPUFenceCounter: the main thread's numbering of CPU fences. The client numbers each fence it
// inserts into the command stream; the worker counts the fences it has executed, and a wait for
// fence k returns once the worker's count has reached k.
#pragma once

#include <cstdint>

class GfxDeviceWorker;

class CPUFenceCounter
{
public:
    // The number of the fence whose insertion command the caller writes next.
    uint32_t Insert() { return ++m_Inserted; }
    uint32_t GetNext() const { return m_Inserted + 1; }
    uint32_t GetInserted() const { return m_Inserted; }

    // Without a worker (no render thread) every fence has passed. A fence that was never
    // inserted would never pass: it is logged and not waited for.
    void Wait(GfxDeviceWorker* worker, uint32_t fence) const;

private:
    uint32_t m_Inserted = 0;
};
