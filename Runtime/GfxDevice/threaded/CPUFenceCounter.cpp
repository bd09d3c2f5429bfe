// The client's check of a fence number before it waits for the worker.
#include "Runtime/GfxDevice/threaded/CPUFenceCounter.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"

void CPUFenceCounter::Wait(GfxDeviceWorker* worker, uint32_t fence) const
{
    if (worker == nullptr)
        return;
    // Signed difference: the numbering may wrap around.
    if ((int32_t)(fence - m_Inserted) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    worker->WaitOnCPUFence(fence);
}
