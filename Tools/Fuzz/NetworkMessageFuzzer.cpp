// libFuzzer target of the multiplayer message bodies: every input is a packet a peer sent. It
// goes through every engine message parser, the view-ID reader and the state packer's plain
// and delta reads, each from a fresh stream over the same bytes.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "External/UDPTransport/BitStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kMaximumInputBytes = 65536;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

// Reads one value of every kind, as a state or RPC unpacking would.
void UnpackEverything(BitstreamPacker& packer)
{
    bool flag = false;
    unsigned char byte = 0;
    short number = 0;
    unsigned int count = 0;
    float speed = 0.0f;
    Vector3f position;
    Quaternionf rotation;
    NetworkViewID viewID;
    std::string text;
    packer.Serialize(flag);
    packer.Serialize(byte);
    packer.Serialize(number);
    packer.Serialize(count);
    packer.Serialize(speed, 0.01f);
    packer.Serialize(position, 0.01f);
    packer.Serialize(rotation, 0.01f);
    packer.Serialize(viewID);
    packer.Serialize(text);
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
    GetPacketIdentifier(data, size);
    auto fresh = [&]() { return UDPTransport::BitStream(data, size); };
    {
        UDPTransport::BitStream s = fresh();
        StateMessageHeader header;
        if (ParseStateMessageHeader(s, header))
        {
            BitstreamPacker packer(s, true);
            UnpackEverything(packer);
        }
    }
    { UDPTransport::BitStream s = fresh(); ClientInitMessage m; ParseClientInit(s, m); }
    { UDPTransport::BitStream s = fresh(); RemoveRPCsMessage m; ParseRemoveRPCs(s, m); }
    { UDPTransport::BitStream s = fresh(); NewConnectionMessage m; ParseNewConnection(s, m); }
    { UDPTransport::BitStream s = fresh(); ProxyClientInitMessage m; ParseProxyClientInit(s, m); }
    { UDPTransport::BitStream s = fresh(); ProxyInitMessage m; ParseProxyInit(s, m, true); }
    { UDPTransport::BitStream s = fresh(); int type = 0; UDPTransport::SystemAddress a; ReadProxyPrefix(s, type, a); }
    { UDPTransport::BitStream s = fresh(); uint32_t port = 0; ParseConnectionTestRequest(s, port); }
    { UDPTransport::BitStream s = fresh(); uint32_t row = 0; ParseMasterServerIdentifier(s, row); }
    { UDPTransport::BitStream s = fresh(); UDPTransport::SystemAddress m, f; ParseMasterServerRedirect(s, m, f); }
    { UDPTransport::BitStream s = fresh(); std::string text; ParseMasterServerMessage(s, text); }
    { UDPTransport::BitStream s = fresh(); uint8_t nat = 0; ParseNATTypeResult(s, nat); }
    {
        // Delta read with the input's first half as the previous state, the rest as the stream.
        const size_t half = size / 2;
        UDPTransport::BitStream s(data + half, size - half);
        PackState state;
        BitstreamPacker packer(s, &state, data, static_cast<int>(half), true);
        UnpackEverything(packer);
    }
    return 0;
}
