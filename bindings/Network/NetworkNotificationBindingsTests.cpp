// The network manager's script notifications reaching C# methods ("NetworkNotificationScripts")
// with their declared parameter types: NetworkPlayer, NetworkDisconnection and
// NetworkConnectionError. A server and a client run side by side on loopback.
#include "bindings/BindingTestEnvironment.h"

#include <functional>
#include <string>
#include <vector>

#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"

namespace
{
MonoImage* NotificationScriptsImage()
{
    return MonoTestEnvironment::TestImage("NetworkNotificationScripts.dll");
}

MonoClass* NotificationClass(const char* name)
{
    return MonoTestEnvironment::TestClass(NotificationScriptsImage(), "NetworkNotificationScripts", name);
}

std::string TakeNotifications()
{
    return CallScriptCaseText(NotificationClass("NotificationLog"), "NotificationLog", "Take", {});
}

class NetworkNotificationBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(NotificationScriptsImage(), nullptr);
        // Empties the script-side log, which is shared by the tests, so that text left by an
        // earlier test cannot end up in this one's comparisons.
        TakeNotifications();
        Korva::GameObject* gameObject = &MakeActiveTestGameObject("Receiver", m_Made);
        ASSERT_NE(AddTestScriptComponent(*gameObject, NotificationClass("NetworkReceiver"), "NetworkReceiver", m_Made), nullptr);
    }

    void TearDown() override
    {
        for (NetworkManager* manager : m_Managers)
            DestroySingleObject(manager);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    NetworkManager* MakeManager()
    {
        m_Managers.push_back(CreateObjectFromCode<NetworkManager>());
        return m_Managers.back();
    }

    bool RunUntil(const std::function<bool()>& done)
    {
        return UpdateManagersUntil(m_Managers, done);
    }

    std::vector<NetworkManager*> m_Managers;
    std::vector<Object*> m_Made;
};
}

TEST_F(NetworkNotificationBindings, ScriptsReadThePlayerAndTheReasonOfEachNotification)
{
    NetworkTestLog log;
    NetworkManager* server = MakeManager();
    // Listen port 0 leaves the choice of a free port to the system, so the number actually bound
    // is read back from the peer on the next line.
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    const int port = server->GetPeer()->GetInternalID().port;
    NetworkManager* client = MakeManager();
    ASSERT_EQ(client->Connect("127.0.0.1", port, 0, ""), 0);
    // The client has to be connected before it disconnects, otherwise the connect notifications
    // expected below would not be in the log.
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    client->Disconnect(200, true);
    // Waiting on the server's count, not on the client, lets the server's own OnPlayerDisconnected
    // reach the log before it is read.
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    // One log serves both managers, so this also fixes the order across the two sides. The client
    // is player 1 because the server is player 0.
    EXPECT_EQ(TakeNotifications(),
        "OnServerInitialized 0\nOnPlayerConnected 1\nOnConnectedToServer\nOnDisconnectedFromServer Disconnected\nOnPlayerDisconnected 1");

    // Set after the first session, which connected with an empty password; now the same server
    // refuses the client.
    server->SetIncomingPassword("secret");
    ASSERT_EQ(client->Connect("127.0.0.1", port, 0, "wrong"), 0);
    std::string failed;
    // Taking the log empties it, so the text is gathered across updates and the wait ends at the
    // first notification.
    ASSERT_TRUE(RunUntil([&] {
        failed += TakeNotifications();
        return !failed.empty();
    }));
    EXPECT_EQ(failed, "OnFailedToConnect InvalidPassword");
}
