// The master server interface: host registration and its automatic updates through the network
// manager's peer, host-list queries through its own peer, and the handling of everything the
// master server sends. Replies are untrusted: rows that lack what a host needs are skipped one
// by one, and every length is bounded by the packet.
#include "Runtime/Network/MasterServerInterface.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/MessageIdentifiers.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdarg>
#include <cstring>

using namespace UDPTransport;

namespace MasterServerDetail
{
const unsigned kConnectAttempts = 12;
const unsigned kConnectAttemptInterval = 500;
// A registration or update is not repeated within this many seconds.
const double kRegisterInterval = 2.0;
// The query peer is dropped after this many seconds without a query, unless a host is registered.
const double kQueryIdleSeconds = 20.0;
// What "OnFailedToConnectToMasterServer" carries for a request to the master server that failed:
// a connection that could not be started, or a host list that could not be read.
const int kRequestFailedCode = -5;

// Names, types and the Column values share one order, and the constructor pairs them by index. The
// reply cells follow the same order shifted by four: the port is 6 in Column and 10 in ReplyCell.
// A new column has to go into all of them at the same place.
const char* const kColumnNames[MasterServerInterface::kCellCount] = { "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment" };
const DatabaseCellType kColumnTypes[MasterServerInterface::kCellCount] = { kCellNumeric, kCellString, kCellNumeric, kCellNumeric, kCellNumeric, kCellBinary, kCellNumeric, kCellString };
enum Column { kNATColumn, kGameNameColumn, kPlayersColumn, kLimitColumn, kPasswordColumn, kIPColumn, kPortColumn, kCommentColumn };

// Reply rows hold the master server's four columns first, then the eight of a host.
enum ReplyCell { kReplyNAT = 4, kReplyGameName, kReplyPlayers, kReplyLimit, kReplyPassword, kReplyIP, kReplyPort, kReplyComment, kReplyIdentifier, kReplyCellCount };

// Without a network manager the level is 0, so Info and Log stay silent, while MasterServerError
// still prints through ErrorString.
int DebugLevel()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

void Info(const std::string& text)
{
    if (DebugLevel() >= 1)
        LogString(text);
}

void Log(const std::string& text)
{
    if (DebugLevel() >= 2)
        LogString(text);
}

double Now()
{
    return GetTimeSinceStartup();
}

// A line the master server can cause with every message it sends: one per kind and window,
// through the network manager's limiter.
void MasterServerError(const SystemAddress& from, const char* format, ...) __attribute__((format(printf, 2, 3)));
void MasterServerError(const SystemAddress& from, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->PeerLineV(from, true, nullptr, format, args);
    else
        ErrorString(VFormat(format, args));
    va_end(args);
}

void Notify(const MessageIdentifier& message, int value)
{
    SendMessageToEveryone(message, MessageData::Int(value));
}

// Gives 0 for an empty cell and for a value outside the range, so callers can't tell those from a
// stored 0; ReadHostList relies on this to refuse a port of 0. The range test is negated as a
// whole because NaN fails both comparisons and so ends up as 0 too. A value of 7.9 gives 7.
int ToInt(const DatabaseCell& cell)
{
    // Truncation, within int's range: a stored double may hold anything.
    if (cell.isEmpty || !(cell.numeric > -2147483648.0 && cell.numeric < 2147483648.0))
        return 0;
    return static_cast<int>(cell.numeric);
}
} // namespace MasterServerDetail


PROFILER_INFORMATION(gMasterServerUpdateProfile, "MasterServer.Update", kProfilerNetwork);

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    m_Peer = TransportPeerFactory::GetInstance();
    m_MasterAddress.binaryAddress = 0;
    m_MasterAddress.port = kDefaultMasterServerPort;
    // The column names and types are set once, here. PopulateUpdate clears and refills only the
    // cell inside each entry, so they hold for every row sent later.
    for (int i = 0; i < kCellCount; ++i)
    {
        m_Cells[i].columnName = MasterServerDetail::kColumnNames[i];
        m_Cells[i].columnType = MasterServerDetail::kColumnTypes[i];
    }
    // No registration was ever sent: the first is not held back by the 2-second rule.
    m_LastUpdateTime = -1e9;
}

MasterServerInterface::~MasterServerInterface()
{
    // Both plugins are members and end with this object, so no peer may keep a pointer to them.
    // The register client sits on a peer this class doesn't own: it is detached only if that peer
    // is still the current manager's, since the manager it was attached through may have been
    // replaced.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && m_RegisterClient.GetPeer() == manager->GetPeer())
        manager->GetPeer()->DetachPlugin(&m_RegisterClient);
    m_Peer->DetachPlugin(&m_QueryClient);
    TransportPeerFactory::DestroyInstance(m_Peer);
    m_Peer = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Host side

bool MasterServerInterface::ResolveMasterAddress()
{
    // The master server has no default host: IP 0 stays unresolved until a script sets one.
    return ResolveAddress(m_MasterAddress, kDefaultMasterServerHost, nullptr,
        "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.");
}

// True means a row can be sent now. False means the caller has to stop: there is no manager, the
// address can't be resolved, or a connection was only just requested. In the last case
// ServerConnect sets m_PendingRegister, and ProcessPacket registers the host when the connection
// is accepted.
bool MasterServerInterface::CheckServerConnection()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    // Only an address of IP 0 is resolved, so one set by a script or by a redirect is kept.
    if (m_MasterAddress.binaryAddress == 0 && !ResolveMasterAddress())
        return false;
    TransportPeer* peer = manager->GetPeer();
    if (peer->IsActive() && peer->IsConnected(m_MasterAddress))
        return true;
    ServerConnect();
    return false;
}

void MasterServerInterface::ServerConnect()
{
    TransportPeer* peer = GetNetworkManager().GetPeer();
    const std::string host = m_MasterAddress.ToString(false);
    // A connection that can't even be started returns before m_PendingRegister is set. The flag
    // makes RegisterHost return at once, and with no connection under way no answer would come to
    // clear it.
    if (!peer->Connect(host.c_str(), m_MasterAddress.port, nullptr, 0, MasterServerDetail::kConnectAttempts, MasterServerDetail::kConnectAttemptInterval))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, MasterServerDetail::kRequestFailedCode);
        return;
    }
    MasterServerDetail::Info(Format("Attempting to connect to master server at %s:%d", host.c_str(), m_MasterAddress.port));
    m_PendingRegister = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    RegisterHost(gameType, gameName, comment, true);
}

// Checks the input, stores the three texts and sends a new row, or leaves that to the accepted
// connection when there is none yet. ProcessPacket makes that second call with holdBackRepeats
// false.
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment, bool holdBackRepeats)
{
    // A call that comes too early is dropped without a message or event. With the last row sent at
    // 100.0 seconds, a call at 101.5 compares 99.5 with 100.0 and returns, while one at 102.0 goes
    // on. Automatic updates move m_LastUpdateTime as well, so they hold back a script's call in
    // the same way.
    if (m_PendingRegister || (holdBackRepeats && MasterServerDetail::Now() - MasterServerDetail::kRegisterInterval < m_LastUpdateTime))
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        MasterServerDetail::Notify(kMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        MasterServerDetail::Notify(kMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Port 0 stands for a network that isn't running: there would be no port to put in the row for
    // players to connect to.
    if (manager == nullptr || manager->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        MasterServerDetail::Notify(kMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }

    // Stored before the connection check, because a registration that has to wait is repeated from
    // these members once the master server accepts the connection.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    manager->GetPeer()->AttachPlugin(&m_RegisterClient);
    if (!CheckServerConnection())
        return;

    // The result is ignored on purpose of the call: a registration sends its row even if nothing
    // in it has changed, unlike SendHostUpdate.
    PopulateUpdate(m_GameName, m_Comment);
    m_LastUpdateTime = MasterServerDetail::Now();
    SendUpdateRow(false);
    MasterServerDetail::Log(Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
        manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), MasterServerDetail::ToInt(m_Cells[MasterServerDetail::kPlayersColumn].cell), MasterServerDetail::ToInt(m_Cells[MasterServerDetail::kLimitColumn].cell),
        manager->IsPasswordProtected() ? "password protected" : "not password protected", m_Comment.c_str()));
    // Set once the row is sent, not when the master server confirms it; the confirmation arrives
    // later as an identifier in m_RowID. From here on NetworkUpdate sends automatic updates and no
    // longer shuts down an idle query peer.
    m_Registered = true;
}

// Gathers the host's present state and compares it with the row kept in m_Cells. It returns false
// and leaves the cells alone if they agree; otherwise it rewrites them all and returns true.
// Sending is up to the caller.
bool MasterServerInterface::PopulateUpdate(const std::string& gameName, const std::string& comment)
{
    NetworkManager& manager = GetNetworkManager();
    char ips[kMaxIPCount][kIPTextSize];
    memset(ips, 0, sizeof(ips));
    // The count is clamped to 0 through kMaxIPCount, so a negative result gives no addresses and a
    // larger one can't run past the array.
    const int count = m_AddressSource != nullptr ? m_AddressSource(ips) : GetIPs(ips);
    const int addressCount = count < 0 ? 0 : (count > kMaxIPCount ? kMaxIPCount : count);
    if (addressCount == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::string ipData;
    for (int i = 0; i < addressCount; ++i)
    {
        // Each address takes a full slot of kIPTextSize bytes, whatever its length, so that a
        // reader can split the data by size alone, as ReadHostList does. The last byte is forced
        // to zero to keep every slot terminated.
        ips[i][kIPTextSize - 1] = '\0';
        ipData.append(ips[i], kIPTextSize);
    }

    // On a server that isn't dedicated the host plays too and is counted in both numbers: 3
    // connections of at most 8 are sent as 4 of 9, on a dedicated server as 3 of 8.
    const int extra = m_DedicatedServer ? 0 : 1;
    const double nat = manager.GetUseNat() ? 1.0 : 0.0;
    const double players = manager.GetConnectionCount() + extra;
    const double limit = manager.GetMaxConnections() + extra;
    const double password = manager.IsPasswordProtected() ? 1.0 : 0.0;
    const double port = manager.GetPort();

    const DatabaseCell& ipCell = m_Cells[MasterServerDetail::kIPColumn].cell;
    // m_GameNameCellSet makes the first call count as a change whatever the cells hold at the
    // start.
    const bool changed = m_Cells[MasterServerDetail::kNATColumn].cell.numeric != nat
        || !m_GameNameCellSet || m_Cells[MasterServerDetail::kGameNameColumn].cell.bytes != gameName
        || m_Cells[MasterServerDetail::kPlayersColumn].cell.numeric != players
        || m_Cells[MasterServerDetail::kLimitColumn].cell.numeric != limit
        || m_Cells[MasterServerDetail::kPasswordColumn].cell.numeric != password
        || ipCell.bytes != ipData || ipCell.isEmpty != ipData.empty()
        || m_Cells[MasterServerDetail::kPortColumn].cell.numeric != port
        || m_Cells[MasterServerDetail::kCommentColumn].cell.bytes != comment;
    if (!changed)
        return false;

    for (DatabaseCellUpdate& update : m_Cells)
        update.cell.Clear();
    m_Cells[MasterServerDetail::kNATColumn].cell.SetNumeric(nat);
    m_Cells[MasterServerDetail::kGameNameColumn].cell.SetString(gameName);
    m_GameNameCellSet = true;
    m_Cells[MasterServerDetail::kPlayersColumn].cell.SetNumeric(players);
    m_Cells[MasterServerDetail::kLimitColumn].cell.SetNumeric(limit);
    m_Cells[MasterServerDetail::kPasswordColumn].cell.SetNumeric(password);
    if (!ipData.empty())
        m_Cells[MasterServerDetail::kIPColumn].cell.SetBinary(ipData.data(), ipData.size());
    m_Cells[MasterServerDetail::kPortColumn].cell.SetNumeric(port);
    m_Cells[MasterServerDetail::kCommentColumn].cell.SetString(comment);
    return true;
}

void MasterServerInterface::SendUpdateRow(bool withRowID)
{
    // Through the peer of the manager in the slot now, never one destroyed since it attached.
    GetNetworkManager().GetPeer()->AttachPlugin(&m_RegisterClient);
    m_RegisterClient.UpdateRow(m_GameType.c_str(), nullptr, m_ProtocolVersion, withRowID, static_cast<uint32_t>(m_RowID), m_Cells, kCellCount, m_MasterAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is checked first, so while it is down the cells keep their old values and the
    // change isn't taken for one already sent. An unchanged row leaves m_LastUpdateTime alone too:
    // NetworkUpdate then asks again each frame, and the next change goes out without waiting
    // another interval.
    if (!CheckServerConnection() || !PopulateUpdate(m_GameName, m_Comment))
        return;
    m_LastUpdateTime = MasterServerDetail::Now();
    // An update can name its row only once the master server has sent an identifier. Until then
    // m_RowID is -1 and the row goes out without one, as in a registration.
    if (m_RowID == -1)
    {
        SendUpdateRow(false);
        MasterServerDetail::Info("Sent new host update to master server");
    }
    else
    {
        SendUpdateRow(true);
        MasterServerDetail::Info(Format("Sent host update to master server with identifier %d", m_RowID));
    }
    m_Registered = true;
}

// The row is removed at the master server only while the connection stands; without it just the
// local state is cleared. The removal needs the game type and row number, so both are reset after
// it.
void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
    {
        TransportPeer* peer = manager->GetPeer();
        if (peer->IsActive() && peer->IsConnected(m_MasterAddress))
        {
            // The row is removed through the network manager's peer, where it was registered.
            peer->AttachPlugin(&m_RegisterClient);
            m_RegisterClient.RemoveRow(m_GameType.c_str(), nullptr, static_cast<uint32_t>(m_RowID), m_MasterAddress);
        }
        if (manager->IsServer())
            peer->DetachPlugin(&m_RegisterClient);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Drops only the two flags. The texts and m_RowID stay, because the callers that reconnect after a
// lost connection or a redirect register again from those texts.
void MasterServerInterface::ResetHostState()
{
    m_PendingRegister = false;
    m_Registered = false;
}

// ---------------------------------------------------------------------------------------------
// Client side

void MasterServerInterface::QueryHostList()
{
    // Uses the type of the last query or registration, as both store it in m_GameType.
    QueryHostList(m_GameType);
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Noted before any return, so even a call that is turned away puts off the idle shutdown in
    // NetworkUpdate.
    m_LastQueryTime = MasterServerDetail::Now();
    // While a query waits for its connection, further calls are dropped together with their game
    // type; the waiting one goes out with the type already stored.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (m_MasterAddress.binaryAddress == 0 && !ResolveMasterAddress())
        return;
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterAddress))
    {
        m_QueryClient.QueryTable(m_GameType.c_str(), nullptr, m_ProtocolVersion, m_MasterAddress);
        return;
    }
    // No query can be sent yet. The accepted connection brings ProcessPacket to call this method
    // again, which then takes the connected branch above.
    ClientConnect();
    m_PendingQuery = true;
}

void MasterServerInterface::ClientConnect()
{
    if (!ResolveMasterAddress())
        return;
    // The peer is started on first use and again after a shutdown by idling, Disconnect or a
    // redirect. One that is active but not connected to this address goes straight on to Connect.
    if (!m_Peer->IsActive())
    {
        SocketDescriptor descriptor(0, nullptr);
        if (!m_Peer->Startup(1, 30, &descriptor, 1))
        {
            MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, -2);
            return;
        }
    }
    m_Peer->AttachPlugin(&m_QueryClient);
    const std::string host = m_MasterAddress.ToString(false);
    if (m_Peer->Connect(host.c_str(), m_MasterAddress.port, nullptr, 0, MasterServerDetail::kConnectAttempts, MasterServerDetail::kConnectAttemptInterval))
        return;
    // Connect was refused. If all of the peer's connections are taken, this is only logged; any
    // other cause also reaches scripts, with code -3. A peer that couldn't start reports -2 above.
    if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
    {
        ErrorString("Internal error while connecting to master server. Too many connected peers.");
        return;
    }
    ErrorString("Internal error while attempting to connect to master server.");
    MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, -3);
}

void MasterServerInterface::Disconnect()
{
    m_Peer->Shutdown(200);
    m_Peer->DetachPlugin(&m_QueryClient);
}

// ---------------------------------------------------------------------------------------------
// The frame

void MasterServerInterface::NetworkUpdate()
{
    PROFILER_AUTO(gMasterServerUpdateProfile, nullptr);
    if (m_Peer == nullptr)
        return;
    // Comes before the test of m_Peer, because updates travel through the network manager's peer
    // and a host may never have started its own query peer. A rate of 0 or less turns automatic
    // updates off. While a registration is waiting none is sent, since the accepted connection
    // will send the whole row anyway.
    if (m_UpdateRate > 0 && m_Registered && MasterServerDetail::Now() - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // A waiting registration keeps the peer up as well as a finished one. The next query starts
    // the peer again through ClientConnect.
    if (!m_Registered && !m_PendingRegister && MasterServerDetail::Now() - m_LastQueryTime > MasterServerDetail::kQueryIdleSeconds)
    {
        m_Peer->Shutdown(50);
        return;
    }
    // Takes all packets waiting this frame. Each goes back to the peer that allocated it, and only
    // after ProcessPacket, whose handlers read the packet's data in place.
    while (Packet* packet = m_Peer->Receive())
    {
        ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

// Returns addresses, texts, flags and the update rate to fixed starting values. With IP 0 the
// master server's address has to be set or resolved again before the next request.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_Peer->Shutdown(100);
    m_HostList.clear();
    m_MasterAddress.binaryAddress = 0;
    m_MasterAddress.port = kDefaultMasterServerPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_RowID = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

// Turns each message into state changes and script events. Requests made before a connection
// existed are picked up here: the two pending flags tell what was waiting. Events about a failed
// or lost connection carry the transport's own message identifier as their value.
void MasterServerInterface::ProcessPacket(Packet* packet)
{
    const int messageID = GetPacketIdentifier(packet->data, packet->length);
    const std::string sender = packet->systemAddress.ToString();
    const bool onServer = GetNetworkManagerPtr() != nullptr && GetNetworkManager().IsServer();
    switch (messageID)
    {
        case kIDConnectionRequestAccepted:
            MasterServerDetail::Info(Format("Connected to master server at %s", sender.c_str()));
            if (m_PendingRegister)
            {
                // Cleared before the call, because RegisterHost returns at once while it is set.
                m_PendingRegister = false;
                // The registration the connection waited for: a redirect or a lost connection
                // may bring it within 2 seconds of the last, and it must not be dropped then.
                const std::string gameType = m_GameType, gameName = m_GameName, comment = m_Comment;
                RegisterHost(gameType, gameName, comment, false);
            }
            if (m_PendingQuery)
            {
                m_PendingQuery = false;
                QueryHostList(m_GameType);
            }
            break;
        case kIDConnectionAttemptFailed:
            ErrorString(Format("Failed to connect to master server at %s", sender.c_str()));
            MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, kIDConnectionAttemptFailed);
            ResetHostState();
            break;
        case kIDAlreadyConnected:
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
            MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, kIDAlreadyConnected);
            m_PendingQuery = false;
            break;
        case kIDDisconnectionNotification:
            MasterServerDetail::Info("Disconnected from master server");
            MasterServerDetail::Notify(kDisconnectedFromMasterServer, kIDDisconnectionNotification);
            m_PendingQuery = false;
            break;
        case kIDConnectionLost:
            if (onServer)
            {
                MasterServerDetail::Info("Lost connection to master server, reconnecting and resending host info");
                // The flags go first, so that an older waiting registration doesn't linger.
                // SendHostUpdate then finds no connection and starts one, which sets
                // m_PendingRegister again; the row itself goes out when
                // kIDConnectionRequestAccepted arrives.
                ResetHostState();
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                MasterServerDetail::Notify(kDisconnectedFromMasterServer, kIDConnectionLost);
                m_PendingQuery = false;
            }
            break;
        case kIDConnectionBanned:
            ErrorString("Temporarily banned from the master server");
            MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, kIDConnectionBanned);
            break;
        case kIDDatabaseQueryReply:
            ReadHostList(packet);
            break;
        case kIDDatabaseUnknownTable:
            MasterServerDetail::MasterServerError(packet->systemAddress, "Unkown game type");
            break;
        case kIDDatabaseIncorrectPassword:
            MasterServerDetail::MasterServerError(packet->systemAddress, "Incorrect master server password");
            break;
        case kMasterServerIdentifier:
        {
            BitStream stream(packet->data, packet->length);
            uint32_t rowID = 0;
            // A message that can't be parsed changes nothing: the earlier row number stays and no
            // success is reported.
            if (!ParseMasterServerIdentifier(stream, rowID))
                break;
            MasterServerDetail::Info(Format("Received identifier %u from master server", rowID));
            MasterServerDetail::Notify(kMasterServerEvent, kRegistrationSucceeded);
            m_RowID = static_cast<int>(rowID);
            break;
        }
        case kMasterServerRedirect:
            Redirect(packet);
            break;
        case kMasterServerMessage:
        {
            BitStream stream(packet->data, packet->length);
            std::string text;
            // The received text is passed as an argument, not as the format, so a percent sign in
            // it is printed as it is. An empty text prints nothing.
            if (ParseMasterServerMessage(stream, text) && !text.empty())
                MasterServerDetail::MasterServerError(packet->systemAddress, "Message from master server: %s", text.c_str());
            break;
        }
        default:
            MasterServerDetail::MasterServerError(packet->systemAddress, "Unknown message from master server (%s) %d", sender.c_str(), messageID);
            break;
    }
}

// Replaces m_HostList with the rows of one reply. Scripts get either the event for a received list
// or the one for a failed request, not both.
void MasterServerInterface::ReadHostList(Packet* packet)
{
    MasterServerDetail::Info("Incoming host list query response from master server.");
    BitStream stream(packet->data, packet->length);
    uint8_t id = 0;
    // Reads past the message identifier, so that the table starts at the stream's position.
    stream.ReadUInt8(id);
    DatabaseTable table;
    const char* refusal = nullptr;
    const bool read = TableSerializer::DeserializeTable(stream, table, &refusal);
    // Cleared before the result is looked at: a refused reply leaves an empty list, not the hosts
    // of an earlier query.
    m_HostList.clear();
    if (!read)
    {
        MasterServerDetail::MasterServerError(packet->systemAddress, "The host list reply of %u bytes from the master server at %s was refused: %s.", packet->length, packet->systemAddress.ToString().c_str(), refusal);
        // A refused list is a failed query, not an empty one: the game must not take it for
        // the master server's answer.
        MasterServerDetail::Notify(kMasterServerConnectionAttemptFailed, MasterServerDetail::kRequestFailedCode);
        return;
    }
    for (size_t r = 0; r < table.rows.size(); ++r)
    {
        const DatabaseRow& row = table.rows[r];
        // A row of another shape than a host's, or one whose columns have other types, is as
        // malformed as one with a missing cell.
        const bool shaped = row.cells.size() >= MasterServerDetail::kReplyCellCount && table.columns[MasterServerDetail::kReplyGameName].type == kCellString
            && table.columns[MasterServerDetail::kReplyIP].type == kCellBinary && table.columns[MasterServerDetail::kReplyIdentifier].type == kCellString
            && table.columns[MasterServerDetail::kReplyComment].type == kCellString;
        // The shape is tested first, since the later tests index cells that a shorter row doesn't
        // have; 13 cells are needed. An empty port cell or one beyond int's range reads as 0 and
        // is refused here as well.
        if (!shaped || row.cells[MasterServerDetail::kReplyGameName].isEmpty || row.cells[MasterServerDetail::kReplyIP].isEmpty || row.cells[MasterServerDetail::kReplyIP].bytes.empty()
            || MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyPort]) == 0 || row.cells[MasterServerDetail::kReplyIdentifier].isEmpty)
        {
            MasterServerDetail::MasterServerError(packet->systemAddress, "Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.nat = MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyNAT]);
        // Taken from m_GameType, the type last queried or registered, not from the row.
        host.gameType = m_GameType;
        host.gameName = row.cells[MasterServerDetail::kReplyGameName].bytes;
        host.connectedPlayers = MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyPlayers]);
        host.playerLimit = MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyLimit]);
        host.passwordProtected = MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyPassword]) != 0;
        host.port = MasterServerDetail::ToInt(row.cells[MasterServerDetail::kReplyPort]);
        host.comment = row.cells[MasterServerDetail::kReplyComment].isEmpty ? std::string() : row.cells[MasterServerDetail::kReplyComment].bytes;
        host.guid = row.cells[MasterServerDetail::kReplyIdentifier].bytes;
        const std::string& ipData = row.cells[MasterServerDetail::kReplyIP].bytes;
        if (ipData.size() % kIPTextSize != 0)
            MasterServerDetail::MasterServerError(packet->systemAddress, "Malformed data inside IP information packet. Size was %f", static_cast<double>(ipData.size()));
        else
        {
            // Walks the slots of kIPTextSize bytes; one that starts with a zero byte ends the list
            // early. strnlen keeps a slot without a terminator from running into the next one.
            for (size_t offset = 0; offset < ipData.size() && ipData[offset] != '\0'; offset += kIPTextSize)
                host.IP.push_back(std::string(ipData.c_str() + offset, strnlen(ipData.c_str() + offset, kIPTextSize)));
        }
        m_HostList.push_back(host);
    }
    // Sent after the loop, so a handler finds the list complete. A readable reply without any rows
    // sends it too: no hosts is a valid answer.
    MasterServerDetail::Notify(kMasterServerEvent, kHostListReceived);
}

// Moves to another master server and facilitator. A host closes its old connection and registers
// at the new address; any other player restarts the query peer and repeats the last query there. A
// message that can't be parsed leaves everything as it was.
void MasterServerInterface::Redirect(Packet* packet)
{
    BitStream stream(packet->data, packet->length);
    SystemAddress masterServer, facilitator;
    if (!ParseMasterServerRedirect(stream, masterServer, facilitator))
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    // A copy, since m_MasterAddress is overwritten below while the old address is still needed to
    // tell the manager and to close the connection.
    const SystemAddress oldMasterServer = m_MasterAddress;
    if (manager != nullptr)
    {
        // The manager drops what the old master server and facilitator send from now on.
        manager->SwapFacilitatorID(facilitator);
        manager->SetOldMasterServerAddress(oldMasterServer);
    }
    m_MasterAddress = masterServer;
    ResetHostState();
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer()->CloseConnection(oldMasterServer, true, 0, kPriorityLow);
        MasterServerDetail::Info(Format("Redirecting master server host updates to %s", masterServer.ToString().c_str()));
        MasterServerDetail::Info(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
        // The new address has no connection yet, so this only starts one; the row follows from
        // ProcessPacket once it is accepted.
        SendHostUpdate();
        return;
    }
    MasterServerDetail::Info(Format("Redirecting master server host list queries to %s", masterServer.ToString().c_str()));
    MasterServerDetail::Info(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // Shutting the peer down ends its connection to the old server. QueryHostList then finds it
    // inactive and connects to the new address through ClientConnect.
    m_Peer->Shutdown(200);
    m_Peer->DetachPlugin(&m_QueryClient);
    QueryHostList(m_GameType);
}

MasterServerInterface& GetMasterServerInterface()
{
    // The cast isn't checked at run time, so this slot of the context must hold a
    // MasterServerInterface; the same goes for the pointer form below.
    return static_cast<MasterServerInterface&>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

const char* const MasterServerInterface::kDefaultMasterServerHost = "";

IMPLEMENT_CLASS(MasterServerInterface)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

IMPLEMENT_REGISTER_CLASS(MasterServerInterface, nullptr, nullptr, nullptr)
