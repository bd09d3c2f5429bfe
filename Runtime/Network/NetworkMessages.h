// The engine's multiplayer messages: their ids, the time stamp and proxy prefixes, and a
// writer and a parser for each body. Parsers read a whole received packet, id byte first,
// check every field against the bits that remain, and log one line and return false for a
// truncated or malformed one.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UDPTransport { class BitStream; }

enum NetworkMessageID
{
    kTimestampMessage = 27,
    kRPCMessage = 11,
    kNATTypeDetectionResult = 108,
    kStateUpdate = 127,
    kStateInitial = 128,
    kClientInit = 129,
    kRemoveRPCs = 130,
    kNewConnection = 131,
    kProxyClientInit = 132,
    kProxyToServer = 133,
    kProxyToClient = 134,
    kProxyRelayed = 135,
    kProxyInit = 136,
    kMasterServerIdentifier = 200,
    kMasterServerRedirect = 201,
    kMasterServerMessage = 202,
    kConnectionTestRequest = 253,
    kConnectionTestPortBlocked = 254,
};

const uint32_t kNetworkProtocolVersion = 1;
const uint32_t kProxyProtocolVersion = 1;

// The id that selects a packet's handler: byte 0, or byte 9 behind a time stamp prefix.
int GetPacketIdentifier(const uint8_t* data, size_t length);

void WriteTimestampPrefix(UDPTransport::BitStream& stream, uint64_t milliseconds);
bool ReadTimestampPrefix(UDPTransport::BitStream& stream, uint64_t& milliseconds);
// 133 alone; 134 or 135 with the address of the player the message is for or comes from.
void WriteProxyPrefix(UDPTransport::BitStream& stream, int proxyType, const UDPTransport::SystemAddress& address);
bool ReadProxyPrefix(UDPTransport::BitStream& stream, int& proxyType, UDPTransport::SystemAddress& address);

// 127 and 128: the frame of a state packet; the packed state follows the view ID.
struct StateMessageHeader
{
    bool viaProxy = false; // 133 in front: a proxied client sends
    uint64_t timestamp = 0;
    bool initial = false;
    NetworkViewID viewID;
};
bool WriteStateMessageHeader(UDPTransport::BitStream& stream, const StateMessageHeader& header);
bool ParseStateMessageHeader(UDPTransport::BitStream& stream, StateMessageHeader& header);

struct ClientInitMessage
{
    bool relayed = false; // 134 and the client's address in front
    UDPTransport::SystemAddress client;
    uint32_t protocolVersion = kNetworkProtocolVersion;
    uint32_t serverPlayer = 0;
    uint32_t player = 0;
    uint32_t batchSize = 50;
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > batches;
};
void WriteClientInit(UDPTransport::BitStream& stream, const ClientInitMessage& message);
bool ParseClientInit(UDPTransport::BitStream& stream, ClientInitMessage& message);

struct RemoveRPCsMessage
{
    int32_t player = -1; // -1: every player
    NetworkViewID viewID; // unassigned: every view
    uint32_t groupMask = 0;
};
bool WriteRemoveRPCs(UDPTransport::BitStream& stream, const RemoveRPCsMessage& message);
bool ParseRemoveRPCs(UDPTransport::BitStream& stream, RemoveRPCsMessage& message);

struct NewConnectionMessage
{
    bool relayed = false; // 135 prefix with the client's address, and the proxy's version
    UDPTransport::SystemAddress client;
    uint32_t proxyVersion = kProxyProtocolVersion;
    uint32_t protocolVersion = kNetworkProtocolVersion;
};
void WriteNewConnection(UDPTransport::BitStream& stream, const NewConnectionMessage& message);
bool ParseNewConnection(UDPTransport::BitStream& stream, NewConnectionMessage& message);

struct ProxyClientInitMessage
{
    uint32_t version = kProxyProtocolVersion;
    UDPTransport::SystemAddress server;
    bool hasPassword = false;
    std::string password;
    bool useNAT = false;
    uint32_t protocolVersion = kNetworkProtocolVersion;
};
void WriteProxyClientInit(UDPTransport::BitStream& stream, const ProxyClientInitMessage& message);
bool ParseProxyClientInit(UDPTransport::BitStream& stream, ProxyClientInitMessage& message);

// 136 from the server (version only) and the proxy's answer (its version and relay port).
struct ProxyInitMessage
{
    bool answer = false;
    uint32_t version = kProxyProtocolVersion;
    uint16_t relayPort = 0; // answer only; 0: no port available
};
void WriteProxyInit(UDPTransport::BitStream& stream, const ProxyInitMessage& message);
bool ParseProxyInit(UDPTransport::BitStream& stream, ProxyInitMessage& message, bool answer);

// 200 row identifier, 201 redirect to another master server and facilitator, 202 log text.
void WriteMasterServerIdentifier(UDPTransport::BitStream& stream, uint32_t rowID);
bool ParseMasterServerIdentifier(UDPTransport::BitStream& stream, uint32_t& rowID);
void WriteMasterServerRedirect(UDPTransport::BitStream& stream, const UDPTransport::SystemAddress& masterServer, const UDPTransport::SystemAddress& facilitator);
bool ParseMasterServerRedirect(UDPTransport::BitStream& stream, UDPTransport::SystemAddress& masterServer, UDPTransport::SystemAddress& facilitator);
void WriteMasterServerMessage(UDPTransport::BitStream& stream, const std::string& text);
bool ParseMasterServerMessage(UDPTransport::BitStream& stream, std::string& text);

void WriteConnectionTestRequest(UDPTransport::BitStream& stream, uint32_t port);
bool ParseConnectionTestRequest(UDPTransport::BitStream& stream, uint32_t& port);
void WriteConnectionTestPortBlocked(UDPTransport::BitStream& stream);
bool ParseConnectionTestPortBlocked(UDPTransport::BitStream& stream);
// NAT types 0 none, 1 full cone, 2 address restricted, 3 port restricted, 4 symmetric.
void WriteNATTypeResult(UDPTransport::BitStream& stream, uint8_t natType);
bool ParseNATTypeResult(UDPTransport::BitStream& stream, uint8_t& natType);
