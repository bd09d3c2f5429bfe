// The profiler's messages over the player connection: frames out (32), enable in (33), the
// memory snapshot request (40) and the heap shot request (202).
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/ObjectMemoryProfiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

ProfilerConnection* ProfilerConnection::ms_Instance = nullptr;

void ProfilerConnection::Initialize()
{
    if (ms_Instance != nullptr)
        return;
    ms_Instance = KORVA_NEW(ProfilerConnection, kMemProfiler)();
    ms_Instance->PrepareConnections();
}

void ProfilerConnection::Cleanup()
{
    if (ms_Instance == nullptr)
        return;
    ms_Instance->RemoveConnections();
    KORVA_DELETE(ms_Instance, kMemProfiler);
}

void ProfilerConnection::PrepareConnections()
{
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    connection->RegisterConnectionHandler(HandleConnectionMessage);
    connection->RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, EnableProfilerMessage);
    connection->RegisterMessageHandler(GeneralConnection::kObjectMemoryProfileSnapshot, GetObjectMemoryProfile);
    connection->RegisterMessageHandler(GeneralConnection::kCaptureHeapshotMessage, HandleCaptureHeapshotMessage);
}

void ProfilerConnection::RemoveConnections()
{
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    connection->UnregisterConnectionHandler(HandleConnectionMessage);
    connection->UnregisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, EnableProfilerMessage);
    connection->UnregisterMessageHandler(GeneralConnection::kObjectMemoryProfileSnapshot, GetObjectMemoryProfile);
    connection->UnregisterMessageHandler(GeneralConnection::kCaptureHeapshotMessage, HandleCaptureHeapshotMessage);
}

void ProfilerConnection::HandleConnectionMessage(uint32_t guid)
{
    if (ms_Instance != nullptr)
        ms_Instance->m_ConnectedProfiler = guid;
}

void ProfilerConnection::EnableProfilerMessage(const void* data, uint32_t size, uint32_t senderGuid)
{
    // The payload is one 32-bit int; a shorter one is not a request.
    if (ms_Instance == nullptr || data == nullptr || size < sizeof(int32_t))
        return;
    int32_t enable = 0;
    memcpy(&enable, data, sizeof(enable));
    if (enable != 0)
        ms_Instance->m_ConnectedProfiler = senderGuid;
    if (ms_Instance->m_ConnectedProfiler == senderGuid && KorvaProfiler::Get() != nullptr)
        KorvaProfiler::Get()->SetEnabled(enable != 0);
}

void ProfilerConnection::GetObjectMemoryProfile(const void*, uint32_t, uint32_t senderGuid)
{
    if (ms_Instance == nullptr || ms_Instance->m_ConnectedProfiler != senderGuid)
        return;
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    dynamic_array<int> snapshot{MemLabelId(kMemProfilerId)};
    ObjectMemoryProfiler::TakeMemorySnapshot(snapshot);
    connection->SendMessage(senderGuid, GeneralConnection::kObjectMemoryProfileDataMessage, snapshot.data(), (uint32_t)(snapshot.size() * 4));
}

void ProfilerConnection::HandleCaptureHeapshotMessage(const void*, uint32_t, uint32_t)
{
}

void ProfilerConnection::SendFrameDataToEditor(const ProfilerFrameData& frame)
{
    dynamic_array<int> record(MemLabelId(kMemProfilerId, get_current_allocation_root_header_internal()));
    KorvaProfiler::SerializeFrameData(frame, record);
    SendFrameRecord(record.data(), (uint32_t)record.size());
}

void ProfilerConnection::SendFrameRecord(const int* words, uint32_t wordCount)
{
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    if (wordCount > kMaxFrameWords)
    {
        WarningString("Skipping profile frame. Reciever can not keep up with the amount of data sent");
        return;
    }
    connection->SendMessage(m_ConnectedProfiler, GeneralConnection::kProfileDataMessage, words, wordCount * 4);
}
