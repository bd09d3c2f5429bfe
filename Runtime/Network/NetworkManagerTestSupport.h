// Helpers of the network manager's tests: a fixture with every class registered whose probe
// game object records the script notifications, managers made and destroyed by the fixture,
// frames run on every manager until a condition holds, and raw transport peers that speak the
// handshake from the other end.
#pragma once

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NetworkNotification
{
    std::string message;
    int value;
};

class NetworkManagerFixture : public GameObjectFixture
{
protected:
    static std::vector<NetworkNotification>& Notifications()
    {
        static std::vector<NetworkNotification> notifications;
        return notifications;
    }
    static double& RealTime()
    {
        static double time = 100.0;
        return time;
    }
    static double ReadRealTime() { return RealTime(); }
    // Runs inside "OnPlayerDisconnected"; tests look at the manager's table there.
    static std::function<void(int)>& OnPlayerDisconnectedHook()
    {
        static std::function<void(int)> hook;
        return hook;
    }

    static void Record(void*, int messageID, MessageData& data)
    {
        const MessageIdentifier* identifiers[] = { &kServerInitialized, &kPlayerConnected, &kConnectedToServer, &kPlayerDisconnected, &kDisconnectedFromServer, &kConnectionAttemptFailed };
        for (const MessageIdentifier* identifier : identifiers)
        {
            if (identifier->messageID != messageID)
                continue;
            Notifications().push_back(NetworkNotification{ identifier->messageName, data.type == kMessageParamInt ? (int)data.data : -1000 });
            if (identifier == &kPlayerDisconnected && OnPlayerDisconnectedHook())
                OnPlayerDisconnectedHook()((int)data.data);
        }
    }

    void RegisterHandlers() override
    {
        const MessageIdentifier* withInt[] = { &kServerInitialized, &kPlayerConnected, &kPlayerDisconnected, &kDisconnectedFromServer, &kConnectionAttemptFailed };
        for (const MessageIdentifier* identifier : withInt)
            Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, *identifier, &Record, kMessageParamInt);
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kConnectedToServer, &Record, kMessageParamNone);
    }

    void SetUp() override
    {
        Notifications().clear();
        OnPlayerDisconnectedHook() = nullptr;
        RealTime() = 100.0;
        GameObjectFixture::SetUp();
        SetTimeSinceStartupSource(&ReadRealTime);
        Korva::GameObject* probe = MakeGameObject("NetworkProbe");
        probe->AddComponentInternal(Make<ProbeComponent>(ProbeComponent::kTestClassID));
        probe->Activate();
    }

    void TearDown() override
    {
        m_RawPeers.clear();
        for (NetworkManager* manager : m_Managers)
            DestroySingleObject(manager);
        m_Managers.clear();
        m_ManualClock.reset();
        SetTimeSinceStartupSource(nullptr);
        GameObjectFixture::TearDown();
        OnPlayerDisconnectedHook() = nullptr;
    }

    // The transport clock stands still but for frames, each of which moves it on 10 ms, until
    // the test ends.
    void UseManualClock() { m_ManualClock.emplace(); }
    uint64_t ManualNow() const { return TransportTest::ManualClock(); }
    void AdvanceClock(uint64_t milliseconds)
    {
        if (m_ManualClock)
            m_ManualClock->Advance(milliseconds);
    }

    NetworkManager* MakeManager(int debugLevel = 2)
    {
        NetworkManager* manager = CreateObjectFromCode<NetworkManager>();
        manager->SetDebugLevel(debugLevel);
        m_Managers.push_back(manager);
        return manager;
    }

    // A server on a free loopback port.
    NetworkManager* MakeServer(int connections = 32)
    {
        NetworkManager* server = MakeManager();
        EXPECT_EQ(server->InitializeServer(connections, 0, false), 0);
        return server;
    }

    uint16_t PortOf(NetworkManager* manager) { return manager->GetPeer()->GetInternalID().port; }

    void Frame()
    {
        AdvanceClock(10);
        for (NetworkManager* manager : m_Managers)
            manager->NetworkUpdate();
        UDPTransport::TransportSleep(1);
    }

    bool RunUntil(const std::function<bool()>& done, int milliseconds = kTestWaitMilliseconds)
    {
        return PollUntil([&] { Frame(); }, done, milliseconds);
    }

    // A client manager joined to the server, with its player ID.
    NetworkManager* Join(NetworkManager* server)
    {
        NetworkManager* client = MakeManager();
        EXPECT_EQ(client->Connect("127.0.0.1", PortOf(server), 0, ""), 0);
        EXPECT_TRUE(RunUntil([&] { return client->IsClient(); }));
        return client;
    }

    // A woken view in the manager's lists, on a game object of its own.
    NetworkView* MakeView(NetworkManager* manager, const NetworkViewID& viewID, const char* name = "Shouter")
    {
        Transform* transform = MakeTransform(name, Vector3f(0, 0, 0));
        NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
        view->SetManager(manager);
        view->SetViewID(viewID);
        transform->GetGameObjectPtr()->AddComponentInternal(view);
        view->Reset();
        view->AwakeFromLoad(kAwakeDefault);
        EXPECT_TRUE(view->GetListNode().IsInList()) << name;
        return view;
    }

    // A peer written from the message layouts, as a hostile program would be, on a loopback
    // address of its choosing: 127.0.0.2 and up are other hosts to a server on 127.0.0.1.
    UDPTransport::TransportPeer* MakeRawPeer(const char* host = "127.0.0.1")
    {
        m_RawPeers.push_back(std::make_unique<TransportTest::LoopbackPeer>(4, 0, host));
        return m_RawPeers.back()->peer;
    }

    // Connects a raw peer to the server's transport. As a player it also sends the
    // new-connection message (131 and the u32 protocol version 1) and takes its client init,
    // whose bytes it gives when asked.
    bool ConnectRaw(UDPTransport::TransportPeer* raw, NetworkManager* server, UDPTransport::SystemAddress& serverAddress, bool asPlayer, std::vector<uint8_t>* init = nullptr)
    {
        if (!raw->Connect("127.0.0.1", PortOf(server), nullptr, 0))
            return false;
        TransportTest::ReceivedPacket accepted;
        if (!TransportTest::WaitForId(raw, UDPTransport::kIDConnectionRequestAccepted, &accepted, [&] { Frame(); }))
            return false;
        serverAddress = accepted.from;
        if (!asPlayer)
            return true;
        TransportTest::ReceivedPacket answer;
        if (!SendRaw(raw, serverAddress, { kNewConnection, 0, 0, 0, 1 }) || !TransportTest::WaitForId(raw, kClientInit, &answer, [&] { Frame(); }))
            return false;
        if (init != nullptr)
            *init = answer.bytes;
        return true;
    }

    static bool SendRaw(UDPTransport::TransportPeer* raw, const UDPTransport::SystemAddress& to, const std::vector<uint8_t>& bytes)
    {
        return raw->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), UDPTransport::kPriorityHigh, UDPTransport::kReliableOrdered, 0, to, false);
    }

    // A raw player asks for a view-ID batch behind everything it sent so far, and frames run
    // until the answer comes: on the one ordered channel, all before it has been handled.
    bool DrainRaw(UDPTransport::TransportPeer* raw, const UDPTransport::SystemAddress& server)
    {
        if (!raw->RPC("__RPCRequestViewIDBatch", nullptr, UDPTransport::kPriorityHigh, UDPTransport::kReliableOrdered, 0, server, false, nullptr, UDPTransport::kUnassignedNetworkID, nullptr))
            return false;
        TransportTest::ReceivedPacket packet;
        while (TransportTest::WaitForPacket(raw, packet, true, [&] { Frame(); }))
            if (packet.Id() == UDPTransport::kIDRPC)
                return true;
        return false;
    }

    int CountNotifications(const std::string& message, int value) const
    {
        int count = 0;
        for (const NetworkNotification& notification : Notifications())
            if (notification.message == message && notification.value == value)
                ++count;
        return count;
    }

    std::vector<NetworkManager*> m_Managers;
    std::vector<std::unique_ptr<TransportTest::LoopbackPeer> > m_RawPeers;
    std::optional<TransportTest::ManualClockScope> m_ManualClock;
};

// The instantiate parameters up to the view IDs, as a peer writes them: group 0, the asset
// GUID, component index 255 (the prefab itself), position and rotation as seven floats, then
// the count of view IDs that follow.
inline void WriteInstantiateParameters(UDPTransport::BitStream& stream, uint32_t viewIDCount, const KorvaGUID& asset = KorvaGUID(1, 2, 3, 4))
{
    stream.WriteUInt32(0);
    for (uint32_t word : asset.data)
        stream.WriteUInt32(word);
    stream.WriteUInt8(255);
    for (int i = 0; i < 7; ++i)
        stream.WriteFloat(0.0f);
    stream.WriteUInt32(viewIDCount);
}

// A script RPC's header as a peer writes it: the view ID and the three mode bits.
inline void WriteCallHeader(UDPTransport::BitStream& stream, const NetworkViewID& viewID, int mode)
{
    viewID.Write(stream);
    const uint8_t bits = static_cast<uint8_t>(mode);
    stream.WriteBits(&bits, 3, true);
}
