// The client's timer query: its commands go to the main stream and never into a display list,
// since a replayed list would measure the same query again.
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace gfxclient
{
void WriteTimerQueryCommand(GfxDeviceClient& client, GfxCommand command, ClientDeviceTimerQuery* record)
{
    ThreadedStreamBuffer& stream = client.GetMainCommandQueue();
    stream.WriteValueType<uint32_t>((uint32_t)command);
    stream.WriteValueType(record);
}
}

using namespace gfxclient;

ThreadedTimerQuery::ThreadedTimerQuery(GfxDeviceClient& client)
    : m_Client(client)
    , m_Record(KORVA_NEW(ClientDeviceTimerQuery, kMemGfxThread)())
{
    if (client.SendsToWorker())
    {
        WriteTimerQueryCommand(client, kGfxCmd_TimerQuery_Create, m_Record);
        return;
    }
    GfxThreadableDevice* real = client.GetRealDevice();
    m_Record->internalQuery = real != nullptr ? real->CreateTimerQuery() : nullptr;
}

ThreadedTimerQuery::~ThreadedTimerQuery()
{
    // The record may still wait in the render thread's queue of measured queries: with a render
    // thread, the worker takes it out of the queue before it frees the record and the real query.
    if (m_Client.IsThreaded())
    {
        WriteTimerQueryCommand(m_Client, kGfxCmd_TimerQuery_Delete, m_Record);
        m_Record = nullptr;
        return;
    }
    GfxThreadableDevice* real = m_Client.GetRealDevice();
    if (real != nullptr && m_Record->internalQuery != nullptr)
        real->DeleteTimerQuery(m_Record->internalQuery);
    KORVA_DELETE(m_Record, kMemGfxThread);
}

void ThreadedTimerQuery::Measure()
{
    m_Measured = true;
    if (m_Client.SendsToWorker())
    {
        WriteTimerQueryCommand(m_Client, kGfxCmd_TimerQuery_Measure, m_Record);
        return;
    }
    if (m_Record->internalQuery != nullptr)
        m_Record->internalQuery->Measure();
}

uint64_t ThreadedTimerQuery::GetElapsedIfReady() const
{
    if (m_Record->pending.load(std::memory_order_acquire))
        return ClientDeviceTimerQuery::kNotReady;
    return m_Record->elapsed.load(std::memory_order_relaxed);
}

uint64_t ThreadedTimerQuery::GetElapsed(unsigned int flags)
{
    if (!m_Client.SendsToWorker())
        return m_Record->internalQuery != nullptr ? m_Record->internalQuery->GetElapsed(flags) : ClientDeviceTimerQuery::kNotReady;
    if (!m_Measured)
        return ClientDeviceTimerQuery::kNotReady;
    const uint64_t ready = GetElapsedIfReady();
    if (ready != ClientDeviceTimerQuery::kNotReady)
        return ready;

    WriteTimerQueryCommand(m_Client, kGfxCmd_TimerQuery_GetElapsed, m_Record);
    ThreadedStreamBuffer& stream = m_Client.GetMainCommandQueue();
    stream.WriteValueType<uint32_t>(flags);
    if ((flags & kWaitForRenderThread) != 0)
    {
        m_Client.SubmitMainCommands();
        m_Client.WaitForSignal();
    }
    return GetElapsedIfReady();
}
