// ThreadedTimerQuery: the main thread's GPU timer query of the client device. While the render
// thread holds the device, it creates, measures and completes the real query, and the shared
// record carries each result back, so that the main thread reads results without a round trip.
// Without a render thread (or while the main thread holds the device) the real query is used.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxTimerQuery.h"

class GfxDeviceClient;
struct ClientDeviceTimerQuery;

class ThreadedTimerQuery : public GfxTimerQuery
{
public:
    enum
    {
        // The render thread waits for the GPU's result.
        kWaitForGPU = 1 << 0,
        // The call waits until the render thread has answered.
        kWaitForRenderThread = 1 << 1
    };

    explicit ThreadedTimerQuery(GfxDeviceClient& client);
    ~ThreadedTimerQuery() override;

    void Measure() override;
    // The elapsed GPU time, or all ones when there is none (yet).
    uint64_t GetElapsed(unsigned int flags) override;
    // The stored result, or all ones while a measurement is in flight; writes no command.
    uint64_t GetElapsedIfReady() const;

    ClientDeviceTimerQuery* GetRecord() const { return m_Record; }

private:
    GfxDeviceClient& m_Client;
    ClientDeviceTimerQuery* m_Record;
    // A query never measured has no result to ask the render thread for.
    bool m_Measured = false;
};
