// The ids of the transport's own messages, as the first byte of a delivered packet. Ids from
// kFirstUserMessage up belong to the application.
#pragma once

#include <cstdint>

namespace UDPTransport
{
enum TransportMessageID : uint8_t
{
    kIDPing = 1, // unconnected ping, answered inside the transport
    kIDRPCMapping = 7, // the receiver's index for an RPC name the caller sent as text
    kIDRPC = 11,
    kIDRPCReply = 12,
    kIDConnectionRequestAccepted = 14,
    kIDConnectionAttemptFailed = 15,
    kIDAlreadyConnected = 16,
    kIDNewIncomingConnection = 17,
    kIDNoFreeIncomingConnections = 18,
    kIDDisconnectionNotification = 19,
    kIDConnectionLost = 20,
    kIDPublicKeyMismatch = 21,
    kIDConnectionBanned = 22,
    kIDInvalidPassword = 23,
    kIDModifiedPacket = 26,
    kIDTimestamp = 27,
    kIDPong = 28,
    kFirstUserMessage = 127,
};

// Both take their values from callers and the wire, so they have a fixed underlying type: any
// int is a value of the type, and the layer can refuse one out of range.
enum PacketPriority : int
{
    kPrioritySystem = 0,
    kPriorityHigh = 1,
    kPriorityMedium = 2,
    kPriorityLow = 3,
    kNumberOfPriorities = 4,
};

enum PacketReliability : int
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

// Ordering and sequencing streams per connection.
const int kNumberOfOrderingChannels = 32;
} // namespace UDPTransport
