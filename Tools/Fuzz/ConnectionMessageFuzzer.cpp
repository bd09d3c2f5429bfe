// libFuzzer target of the editor connection's receive path: every input is what a peer sends
// before it closes. The bytes go over a socket pair into a connection of the message layer,
// which is polled until it has delivered what it could and dropped the peer; the handlers read
// every payload byte, and one answers, so that sending meets receiving. The same bytes, as text,
// go through the announcement parser. A connection that is never dropped is a hang.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/SocketStreams.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kMaximumInputBytes = 65536;
const auto kDropDeadline = std::chrono::seconds(10);

class FuzzedConnection : public GeneralConnection
{
public:
    bool IsServer() const override { return false; }
};

FuzzedConnection* gConnection = nullptr;
volatile uint32_t gPayloadSum = 0;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

void ReadPayload(const void* data, uint32_t size, uint32_t)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += bytes[i];
    gPayloadSum = gPayloadSum + sum;
}

void AnswerPayload(const void* data, uint32_t size, uint32_t guid)
{
    ReadPayload(data, size, guid);
    gConnection->SendMessage(guid, GeneralConnection::kLogMessage, data, size);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = size < kMaximumInputBytes ? size : kMaximumInputBytes;
    const std::string text(reinterpret_cast<const char*>(data), size);
    GeneralConnection::MulticastInfo info;
    info.Parse(text.c_str());

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    // The input fits the pair's buffers, so the whole of it is written before anything reads.
    const int bufferSize = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));

    FuzzedConnection connection;
    gConnection = &connection;
    connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, AnswerPayload);
    connection.RegisterMessageHandler(GeneralConnection::kObjectMemoryProfileSnapshot, ReadPayload);
    connection.RegisterMessageHandler(GeneralConnection::kCaptureHeapshotMessage, ReadPayload);
    connection.RegisterMessageHandler(GeneralConnection::kFileTransferMessage, ReadPayload);
    connection.RegisterConnection(1, pair[0]);

    size_t written = 0;
    while (written < size)
    {
        const ssize_t sent = send(pair[1], data + written, size - written, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        written += (size_t)sent;
    }
    close(pair[1]);

    const auto deadline = std::chrono::steady_clock::now() + kDropDeadline;
    while (connection.GetConnection(1) != nullptr)
    {
        if (std::chrono::steady_clock::now() > deadline)
            abort();
        connection.Poll();
        if (GeneralConnection::Connection* peer = connection.GetConnection(1))
            peer->GetStream().Poll(1);
    }
    gConnection = nullptr;
    return 0;
}
