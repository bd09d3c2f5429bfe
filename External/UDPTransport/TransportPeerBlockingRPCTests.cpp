// Tests of the peer's blocking remote procedure calls over loopback: the caller waits for the
// reply stream that the called function wrote (message 12), gives up when the target goes away,
// and a reply that no call waits for never reaches the application.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TransportTest;

namespace
{
void DoubleIt(RPCParameters* parameters)
{
    uint32_t value = 0;
    if (parameters->input == nullptr || parameters->numberOfBitsOfData != 32)
        return;
    BitStream input(parameters->input, 4);
    input.ReadUInt32(value);
    parameters->replyToSender->WriteUInt32(value * 2);
}

// Runs the peer's Receive, which executes calls, until the scope ends.
struct ReceivingThread
{
    std::atomic<bool> running{true};
    std::thread thread;
    explicit ReceivingThread(TransportPeer* peer)
        : thread([this, peer] {
            while (running.load())
            {
                if (Packet* packet = peer->Receive())
                    peer->DeallocatePacket(packet);
                else
                    TransportSleep(1);
            }
        })
    {
    }
    ~ReceivingThread()
    {
        running.store(false);
        thread.join();
    }
};
} // namespace

TEST(TransportPeerBlockingRPCNet, TheCallerGetsTheReplyTheFunctionWrote)
{
    LoopbackPeer server, client;
    server->RegisterAsRemoteProcedureCall("DoubleIt", &DoubleIt);
    ASSERT_TRUE(ConnectPair(client, server));
    ReceivingThread receiving(server.peer);
    // The second call goes by index, once the server has told the client its index for the name.
    for (uint32_t value : { 21u, 1000u })
    {
        BitStream parameters;
        parameters.WriteUInt32(value);
        BitStream reply;
        ASSERT_TRUE(client->RPC("DoubleIt", &parameters, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, nullptr, kUnassignedNetworkID, &reply)) << value;
        uint32_t answer = 0;
        ASSERT_TRUE(reply.ReadUInt32(answer)) << value;
        EXPECT_EQ(value * 2, answer);
    }
}

TEST(TransportPeerBlockingRPCNet, ABroadcastCannotWaitForAReply)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    NetworkTestLog log;
    BitStream reply;
    EXPECT_FALSE(client->RPC("DoubleIt", nullptr, kPriorityHigh, kReliableOrdered, 0, kUnassignedSystemAddress, true, nullptr, kUnassignedNetworkID, &reply));
    EXPECT_EQ(1, log.Count("refused a blocking RPC"));
}

TEST(TransportPeerBlockingRPCNet, AWaitingCallEndsWhenTheTargetCloses)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    const SystemAddress clientAddress = server->GetSystemAddressFromGuid(client->GetGuidFromSystemAddress(kUnassignedSystemAddress));
    ASSERT_NE(kUnassignedSystemAddress, clientAddress);
    // The server takes the call without running it (no reply is ever sent) and closes.
    std::thread closing([&] {
        ReceivedPacket packet;
        if (WaitForPacket(server.peer, packet, true) && packet.Id() == kIDRPC)
            server->CloseConnection(clientAddress, true);
    });
    BitStream reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->RPC("Unanswered", nullptr, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, nullptr, kUnassignedNetworkID, &reply));
    closing.join();
    // Well inside the call's own limit of ten seconds: the wait saw the connection go.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_FALSE(client->IsConnected(server.Address()));
}

TEST(TransportPeerBlockingRPCNet, AReplyNoCallWaitsForIsDropped)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    const SystemAddress clientAddress = server->GetSystemAddressFromGuid(client->GetGuidFromSystemAddress(kUnassignedSystemAddress));
    const char unsolicited[] = { kIDRPCReply, 1, 2 };
    const char marker[] = { static_cast<char>(200), 7 };
    ASSERT_TRUE(server->Send(unsolicited, sizeof(unsolicited), kPriorityHigh, kReliableOrdered, 0, clientAddress, false));
    ASSERT_TRUE(server->Send(marker, sizeof(marker), kPriorityHigh, kReliableOrdered, 0, clientAddress, false));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(client.peer, packet, true));
    EXPECT_EQ((std::vector<uint8_t>{ 200, 7 }), packet.bytes);
}
