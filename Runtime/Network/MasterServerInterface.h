// MasterServerInterface: the global manager with class ID 155 (manager slot 14) that advertises
// a running server on a master server and fetches the advertised hosts of a game type.
// Registration goes through the network manager's peer, so the master server sees the game's
// own address; queries go through a second peer owned here. Its stored form is the base's.
#pragma once

#include "External/UDPTransport/DatabaseTable.h"
#include "External/UDPTransport/LightweightDatabaseClient.h"
#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/NetworkUtility.h"

#include <string>
#include <vector>

namespace UDPTransport
{
class TransportPeer;
struct Packet;
}

// One advertised host, as a query reply lists it.
struct HostData
{
    int nat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string, stl_allocator<std::string, kMemNetworkId> > IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid; // the master server's identifier of the row, not interpreted here
};

// The values of "OnMasterServerEvent".
enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

class MasterServerInterface : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<HostData, stl_allocator<HostData, kMemNetworkId> > HostList;
    // Where the local addresses come from; tests give a machine of their own.
    typedef int (*AddressSource)(char ips[kMaxIPCount][kIPTextSize]);

    static const int kCellCount = 8;
    static const uint16_t kDefaultMasterServerPort = 23466;
    static const char* const kDefaultMasterServerHost;

    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList();
    void QueryHostList(const std::string& gameType);
    HostList PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    void SendHostUpdate();
    void Disconnect();
    void ResetHostState();

    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;
    // Every packet from the master server, from either peer.
    void ProcessPacket(UDPTransport::Packet* packet);

    // The master server's address; IP 0 has no default host and is resolved when needed.
    const UDPTransport::SystemAddress& GetMasterServerAddress() const { return m_MasterAddress; }
    void SetMasterServerAddress(const UDPTransport::SystemAddress& address) { m_MasterAddress = address; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }

    bool IsRegistered() const { return m_Registered; }
    int GetRowID() const { return m_RowID; }
    double GetLastQueryTime() const { return m_LastQueryTime; }
    UDPTransport::TransportPeer* GetPeer() const { return m_Peer; }
    void SetAddressSource(AddressSource source) { m_AddressSource = source; }

private:
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment, bool holdBackRepeats);
    bool ResolveMasterAddress();
    bool CheckServerConnection();
    void ServerConnect();
    void ClientConnect();
    bool PopulateUpdate(const std::string& gameName, const std::string& comment);
    void SendUpdateRow(bool withRowID);
    void ReadHostList(UDPTransport::Packet* packet);
    void Redirect(UDPTransport::Packet* packet);

    UDPTransport::TransportPeer* m_Peer = nullptr;
    UDPTransport::LightweightDatabaseClient m_QueryClient;
    UDPTransport::LightweightDatabaseClient m_RegisterClient;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    HostList m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0.0;
    UDPTransport::SystemAddress m_MasterAddress;
    uint8_t m_ProtocolVersion[3] = { 2, 0, 0 };
    int m_UpdateRate = 10;
    UDPTransport::DatabaseCellUpdate m_Cells[kCellCount];
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
    bool m_GameNameCellSet = false;
    AddressSource m_AddressSource = nullptr;
};

MasterServerInterface& GetMasterServerInterface();
MasterServerInterface* GetMasterServerInterfacePtr();

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
