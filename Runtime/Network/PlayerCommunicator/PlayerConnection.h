// PlayerConnection: the player's end of the editor and profiler link. It listens on a TCP port
// and announces itself on the local network once a second, or, when the configuration file of
// the data folder names hosts, dials them. It forwards the log, sends written files and tells
// the peers when the player quits. Only a development build starts it (IsDevelopmentPlayer).
#pragma once

#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdarg>
#include <string>

extern const char* const kPlayerConnectionConfigFile;

class PlayerConnection : public GeneralConnection
{
public:
    enum Mode { kListenMode = 0, kConnectMode = 1 };
    enum { kMaxConnectAddresses = 10, kConnectAddressSize = 16 };

    static constexpr uint16_t kMulticastPort = 54997;
    static constexpr uint16_t kDirectConnectPort = 54999;
    static constexpr uint16_t kFirstListenPort = 55000;

    // What the configuration file of the data folder says.
    struct Configuration
    {
        Mode mode = kListenMode;
        uint32_t editorGuid = 0xFFFFFFFFu;
        int allowDebugging = 0;
        bool waitForConnectionAtStartup = false;
        int startProfiler = 0;
        int addressCount = 0;
        char addresses[kMaxConnectAddresses][kConnectAddressSize] = {};
    };

    PlayerConnection(const std::string& dataPath, uint16_t multicastPort, bool enableDebugging);
    ~PlayerConnection() override;

    // Creates the instance; a second call only prints what it is doing.
    static void Initialize(const std::string& dataPath, bool enableDebugging);
    // The connection, and with it the script debugger, is a development feature: a data folder
    // that holds the configuration file, or a game whose build settings mark a development
    // build, starts it. Any other opens no socket and sends nothing.
    static bool HasConfigFile(const std::string& dataPath);
    static bool IsDevelopmentPlayer(const std::string& dataPath, bool isDebugBuild);
    // The console line of a player that does not start the connection.
    static const char* const kNotStartedLine;
    static void Cleanup();
    static PlayerConnection& Get() { return *ms_Instance; }
    static PlayerConnection* GetPtr() { return ms_Instance; }

    bool IsServer() const override { return true; }
    // Delivers received messages, then accepts and announces (listen mode) or dials (connect).
    void Poll();
    // The quit: message 301 to every peer, the send buffers drained, every peer dropped.
    void SendQuitAndDisconnect();

    Mode GetMode() const { return m_Mode; }
    bool IsEnabled() const { return m_IsEnabled; }
    bool WaitsForConnectionAtStartup() const { return m_WaitingForPlayerConnectionAtStartup; }
    uint16_t GetListenPort() const { return m_ListenPort; }
    bool IsListening() const { return m_ListenSocket.IsListening(); }
    const std::string& GetAnnouncement() const { return m_WhoAmI; }
    const std::string& GetHostName() const { return m_HostName; }
    uint32_t GetEditorGuid() const { return m_EditorGuid; }
    int GetAllowDebugging() const { return m_AllowDebugging; }
    int GetStartProfiler() const { return m_StartProfiler; }
    int GetConnectAddressCount() const { return m_NumIPs; }
    const char* GetConnectAddress(int index) const { return index >= 0 && index < m_NumIPs ? m_ConnectToIPList[index] : ""; }
    const std::string& GetCurrentConnectAddress() const { return m_ConnectToIP; }
    // The announcement socket, so that a test can point it at a loopback receiver.
    MulticastSocket& GetAnnouncementSocket() { return m_MulticastSocket; }
    // Sets the announcement socket up for a local address: broadcast on a link-local address,
    // multicast to the group otherwise.
    void InitializeMulticastAddress(const std::string& localIP, uint16_t multicastPort);
    static const char* GetAnnouncementAddress(const std::string& localIP);
    // Where multicast announcements leave: the system's choice of interface with a time to live
    // of 31, unless an interface is set here. Tests keep them on this machine (loopback, time to
    // live 0); the setting holds for the announcement sockets set up afterwards, and null
    // restores the default.
    static void SetAnnouncementInterface(const char* interfaceAddress, uint8_t timeToLive);

    // False when the data folder has no configuration or it matches neither form (logged);
    // the configuration then holds the defaults.
    static bool ReadConfigFile(const std::string& dataPath, Configuration& configuration);
    static bool ParseConfiguration(const std::string& text, const std::string& path, Configuration& configuration);

private:
    enum ConnectState { kConnectPending, kConnectDone, kConnectFailed };

    void CreateListenSocket();
    void PollListenMode();
    // Starts a dial or finishes the one in progress, waiting up to the time for it.
    ConnectState PollConnectMode(int waitMilliseconds);
    void CloseConnectAttempt();
    static uint32_t NextConnectionGuid();

    static PlayerConnection* ms_Instance;
    static std::atomic<uint32_t> ms_ConnectionGuid;
    static char ms_AnnouncementInterface[kConnectAddressSize];
    static uint8_t ms_AnnouncementTTL;

    bool m_IsEnabled = false;
    Mode m_Mode = kListenMode;
    bool m_WaitingForPlayerConnectionAtStartup = false;
    uint16_t m_ListenPort = 0;
    std::string m_HostName;
    std::string m_WhoAmI;
    ServerSocket m_ListenSocket;
    uint32_t m_EditorGuid = 0xFFFFFFFFu;
    int m_AllowDebugging = 0;
    int m_StartProfiler = 0;
    int m_NumIPs = 0;
    std::string m_ConnectToIP;
    char m_ConnectToIPList[kMaxConnectAddresses][kConnectAddressSize] = {};
    uint64_t m_LastMulticastTime = 0;
    // The dial in progress (connect mode): its descriptor, or -1, and when it began.
    int m_ConnectingDescriptor = -1;
    uint64_t m_ConnectStartTime = 0;
};

void InstallPlayerConnectionLogging(bool install);
bool PlainLogToPlayerConnection(LogType type, const char* format, va_list args);
bool CleanLogToPlayerConnection(LogType type, const char* format, va_list args);
void TransferFileOverPlayerConnection(const std::string& fileName, const void* data, unsigned int length, const void* prefix = nullptr, unsigned int prefixLength = 0);
void NotifyFileReadyOverPlayerConnection(const std::string& fileName);
