// libFuzzer target of the multiplayer traffic: every input is what a peer sent. It goes to the
// transport peer's datagram reader, from a connected peer or from a stranger as its first byte
// says, with every packet that comes of it run through HandleRPCPacket; the bytes also go to
// HandleRPCPacket themselves, to every engine message parser, the view-ID reader and the state
// packer's plain and delta reads, the master server's table reader and the punch-through
// client's connect-at reader, each from a fresh stream over the same bytes.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/DatabaseTable.h"
#include "External/UDPTransport/NatPunchthroughClient.h"
#include "External/UDPTransport/TransportPeer.h"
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

volatile uint8_t gSink = 0;

void CallRecorded(UDPTransport::RPCParameters* parameters)
{
    if (parameters->input != nullptr)
        gSink = parameters->input[(parameters->numberOfBitsOfData - 1) / 8];
}

void CallMember(void*, UDPTransport::RPCParameters* parameters)
{
    CallRecorded(parameters);
}

// The peer under test, on loopback, and the loopback socket its answers to the connected
// address go to (bound, so that nothing leaves the machine or bounces back as unreachable).
struct FuzzedPeer
{
    UDPTransport::TransportPeer peer;
    UDPTransport::NetworkIDManager objects;
    UDPTransport::SystemAddress connected;
    UDPTransport::SystemAddress stranger;
    int answers = -1;
    int object = 0;
    uint8_t token[8] = {};
    uint8_t scratch[65536];

    FuzzedPeer()
    {
        UDPTransport::SocketDescriptor descriptor(0, "127.0.0.1");
        peer.Startup(8, 1, &descriptor, 1);
        peer.SetMaximumIncomingConnections(8);
        peer.RegisterAsRemoteProcedureCall("Static", &CallRecorded);
        peer.RegisterClassMemberRPC("Member", &CallMember);
        objects.Register(1, &object);
        peer.SetNetworkIDManager(&objects);
        answers = BindLoopback(connected);
        // The stranger's address is the peer's own port: whatever it is sent comes back unread.
        stranger = peer.GetInternalID();
    }
    static int BindLoopback(UDPTransport::SystemAddress& address)
    {
        const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in bound = {};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(bound);
        bind(descriptor, reinterpret_cast<sockaddr*>(&bound), sizeof(bound));
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &length);
        address.SetBinaryAddress("127.0.0.1", ntohs(bound.sin_port));
        return descriptor;
    }
    // The handshake from the connected address, when it has no connection: a request, the
    // cookie the peer answers to its socket, the request again with it, and the session token
    // of the acceptance, which connection datagrams from the input then carry.
    void Connect()
    {
        if (peer.IsConnected(connected, true))
            return;
        // Protocol 3, GUID 7, nonce 9, security off, cookie, no password.
        uint8_t request[] = { 0x5A, 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x55, 0x44, 0x50, 1, 3, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        uint8_t answer[2048];
        while (recv(answers, answer, sizeof(answer), 0) > 0)
        {
        }
        peer.ProcessDatagram(connected, request, sizeof(request));
        // The cookie answer: the nonce, then the cookie.
        if (recv(answers, answer, sizeof(answer), 0) != 26)
            return;
        memcpy(request + 28, answer + 18, 8);
        peer.ProcessDatagram(connected, request, sizeof(request));
        for (;;)
        {
            const ssize_t length = recv(answers, answer, sizeof(answer), 0);
            if (length <= 0)
                return;
            if (length == 40 && answer[0] == 0x5A && answer[9] == 2)
                break;
        }
        memcpy(token, answer + 32, 8);
    }
    // A connection's datagram from the connected peer gets the token in place of bytes 1 to 8.
    const uint8_t* WithToken(const uint8_t* bytes, size_t length)
    {
        if (length < 9 || bytes[0] != 0xC3)
            return bytes;
        memcpy(scratch, bytes, length);
        memcpy(scratch + 1, token, 8);
        return scratch;
    }
    void Drain()
    {
        uint8_t buffer[2048];
        while (recv(answers, buffer, sizeof(buffer), 0) > 0)
        {
        }
        while (UDPTransport::Packet* packet = peer.ReceiveIgnoreRPC())
        {
            peer.HandleRPCPacket(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length), packet->systemAddress);
            peer.DeallocatePacket(packet);
        }
    }
};

FuzzedPeer* gPeer = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    gPeer = new FuzzedPeer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = size < kMaximumInputBytes ? size : kMaximumInputBytes;
    if (size > 1)
    {
        // Byte 0 picks the sender: even, the connected peer; odd, a stranger.
        gPeer->Connect();
        if ((data[0] & 1) == 0)
            gPeer->peer.ProcessDatagram(gPeer->connected, gPeer->WithToken(data + 1, size - 1), size - 1);
        else
            gPeer->peer.ProcessDatagram(gPeer->stranger, data + 1, size - 1);
        gPeer->Drain();
    }
    gPeer->peer.HandleRPCPacket(reinterpret_cast<const char*>(data), static_cast<int>(size), gPeer->connected);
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
    { UDPTransport::BitStream s = fresh(); UDPTransport::DatabaseTable table; UDPTransport::TableSerializer::DeserializeTable(s, table); }
    {
        UDPTransport::BitStream s = fresh();
        UDPTransport::SystemAddress other;
        UDPTransport::PeerGUID otherGUID;
        bool initiator = false;
        UDPTransport::NatPunchthroughClient::ParseConnectAtTime(s, other, otherGUID, initiator);
    }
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
