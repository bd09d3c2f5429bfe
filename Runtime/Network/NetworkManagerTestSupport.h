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
        for (NetworkManager* manager : m_Managers)
            DestroySingleObject(manager);
        m_Managers.clear();
        SetTimeSinceStartupSource(nullptr);
        GameObjectFixture::TearDown();
        OnPlayerDisconnectedHook() = nullptr;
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

    int CountNotifications(const std::string& message, int value) const
    {
        int count = 0;
        for (const NetworkNotification& notification : Notifications())
            if (notification.message == message && notification.value == value)
                ++count;
        return count;
    }

    std::vector<NetworkManager*> m_Managers;
};
