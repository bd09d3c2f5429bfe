// The player connection: its configuration file, the listen and connect modes with the
// announcement, log forwarding, file transfer and the quit. Everything but log forwarding runs
// on the main thread.
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/RuntimePlatform.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <netinet/in.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kPlayerConnectionConfigFile = "PlayerConnectionConfigFile";

const char* const PlayerConnection::kNotStartedLine =
    "PlayerConnection not started: no development build (no PlayerConnectionConfigFile in the data folder, isDebugBuild off), so no socket is opened and no script debugger listens\n";

PlayerConnection* PlayerConnection::ms_Instance = nullptr;
std::atomic<uint32_t> PlayerConnection::ms_ConnectionGuid{0};
char PlayerConnection::ms_AnnouncementInterface[kConnectAddressSize] = {};
uint8_t PlayerConnection::ms_AnnouncementTTL = 31;

namespace
{
const char* const kMulticastGroup = "225.0.0.222";
const uint16_t kListenPortMask = 511;
const char* const kLinkLocalBroadcast = "169.254.255.255";
const uint8_t kMulticastTTL = 31;
const uint64_t kAnnouncementIntervalNS = 1000000000ull;
const uint64_t kWaitingAnnouncementIntervalNS = 10000000ull;
const uint64_t kStartupWaitNS = 4999999999ull;
const double kStartupWaitSleepSeconds = 0.05;
const uint64_t kConnectTimeoutNS = 4000000000ull;
// A dial at start-up waits this long per look at the socket.
const int kStartupConnectWaitMilliseconds = 50;
// The connect-mode file transfer waits at most this long for the peer to take the file.
const uint64_t kTransferDrainLimitNS = 10000000000ull;
const double kTransferDrainSleepSeconds = 0.005;
const char* const kListenUsage = "listen <guid> <debugging> <waitonstartup> <startprofiler>";
const char* const kConnectUsage = "connect <ip>";

// Set while this thread forwards a log entry: a line logged by the forwarding is not sent.
thread_local bool gForwardingLogEntry = false;

bool IsConfigBlank(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' || character == '\f';
}

void ForwardLogEntry(GeneralConnection::MessageID id, const char* format, va_list args)
{
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr || !connection->HasConnections() || !connection->IsLogForwardingEnabled() || gForwardingLogEntry)
        return;
    gForwardingLogEntry = true;
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0)
    {
        char* text = static_cast<char*>(KORVA_MALLOC(kMemUtility, (size_t)length + 1));
        va_list copy;
        va_copy(copy, args);
        const int written = vsnprintf(text, (size_t)length + 1, format, copy);
        va_end(copy);
        if (written == length)
            connection->SendMessage(0, id, text, (uint32_t)length);
        KORVA_FREE(kMemUtility, text);
    }
    gForwardingLogEntry = false;
}
}

PlayerConnection::PlayerConnection(const std::string& dataPath, uint16_t multicastPort, bool enableDebugging)
    : m_ListenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
{
    Configuration configuration;
    const bool configured = ReadConfigFile(dataPath, configuration);
    m_Mode = configuration.mode;
    m_EditorGuid = configuration.editorGuid;
    m_AllowDebugging = configured ? configuration.allowDebugging : (enableDebugging ? 1 : 0);
    m_WaitingForPlayerConnectionAtStartup = configuration.waitForConnectionAtStartup;
    m_StartProfiler = configuration.startProfiler;
    m_NumIPs = configuration.addressCount;
    memcpy(m_ConnectToIPList, configuration.addresses, sizeof(m_ConnectToIPList));
    m_IsEnabled = true;

    if (m_Mode == kConnectMode)
    {
        for (int index = 0; index < m_NumIPs && !HasConnections(); ++index)
        {
            m_ConnectToIP = m_ConnectToIPList[index];
            printf_console("Connecting directly to [%s]...\n", m_ConnectToIP.c_str());
            ConnectState state = kConnectPending;
            while (state == kConnectPending)
            {
                GeneralConnection::Poll();
                state = PollConnectMode(kStartupConnectWaitMilliseconds);
            }
        }
        if (!HasConnections())
        {
            ErrorString("Connecting to host failed, aborting playback");
            exit(1);
        }
        return;
    }

    CreateListenSocket();
    m_HostName = ::GetHostName();
    for (char& character : m_HostName)
        if (character == ' ')
            character = '_';
    m_WhoAmI = Format("[IP] %s [Port] %lu [Flags] %lu [Guid] %lu [EditorId] %lu [Version] %d [Id] %s(%s) [Debug] %d",
        m_LocalIP.c_str(), (unsigned long)m_ListenPort, (unsigned long)(m_WaitingForPlayerConnectionAtStartup ? 3 : 2),
        (unsigned long)m_LocalGuid, (unsigned long)m_EditorGuid, ms_Version,
        systeminfo::GetRuntimePlatformString(systeminfo::GetRuntimePlatform()).c_str(), m_HostName.c_str(), m_AllowDebugging);
    InitializeMulticastAddress(m_LocalIP, multicastPort);

    if (m_WaitingForPlayerConnectionAtStartup)
    {
        printf_console("Waiting for connection from host on [%s:%i]...\n", m_LocalIP.c_str(), (int)m_ListenPort);
        const uint64_t start = GetNetworkTimeNS();
        while (!HasConnections() && GetNetworkTimeNS() - start <= kStartupWaitNS)
        {
            Poll();
            if (HasConnections())
                break;
            Thread::Sleep(kStartupWaitSleepSeconds);
        }
        if (!HasConnections())
            printf_console("Timed out. Continuing without host connection.\n");
    }
}

PlayerConnection::~PlayerConnection()
{
    CloseConnectAttempt();
    DisconnectAll();
}

bool PlayerConnection::HasConfigFile(const std::string& dataPath)
{
    return !dataPath.empty() && IsFileCreated(AppendPathName(dataPath, kPlayerConnectionConfigFile));
}

bool PlayerConnection::IsDevelopmentPlayer(const std::string& dataPath, bool isDebugBuild)
{
    return isDebugBuild || HasConfigFile(dataPath);
}

bool PlayerConnection::ReadConfigFile(const std::string& dataPath, Configuration& configuration)
{
    configuration = Configuration();
    if (!HasConfigFile(dataPath))
        return false;
    const std::string path = AppendPathName(dataPath, kPlayerConnectionConfigFile);
    std::string text;
    if (!ReadStringFromFile(&text, path))
    {
        ErrorString(Format("PlayerConnection config %s cannot be read", path.c_str()));
        return false;
    }
    return ParseConfiguration(text, path, configuration);
}

namespace
{
// "connect" and one to ten addresses separated by blanks, read within the text's size; an
// address longer than its 16-character slot is left out rather than cut.
bool ParseConnectForm(const std::string& text, const std::string& path, PlayerConnection::Configuration& configuration)
{
    const size_t end = strnlen(text.c_str(), text.size());
    size_t position = 0;
    while (position < end && IsConfigBlank(text[position]))
        ++position;
    static const char kKeyword[] = "connect";
    const size_t keywordLength = sizeof(kKeyword) - 1;
    if (end - position < keywordLength || text.compare(position, keywordLength, kKeyword) != 0)
        return false;
    position += keywordLength;

    int count = 0;
    while (position < end)
    {
        while (position < end && IsConfigBlank(text[position]))
            ++position;
        if (position >= end)
            break;
        const size_t start = position;
        while (position < end && !IsConfigBlank(text[position]))
            ++position;
        const size_t length = position - start;
        if (count == PlayerConnection::kMaxConnectAddresses)
        {
            WarningString(Format("PlayerConnection config %s names more than %d hosts; the rest are left out", path.c_str(), (int)PlayerConnection::kMaxConnectAddresses));
            break;
        }
        if (length >= (size_t)PlayerConnection::kConnectAddressSize)
        {
            ErrorString(Format("PlayerConnection config %s: a host address of %u characters is longer than 15; it is left out", path.c_str(), (unsigned)length));
            continue;
        }
        memcpy(configuration.addresses[count], text.data() + start, length);
        configuration.addresses[count][length] = '\0';
        ++count;
    }
    configuration.addressCount = count;
    return count > 0;
}
}

bool PlayerConnection::ParseConfiguration(const std::string& text, const std::string& path, Configuration& configuration)
{
    configuration = Configuration();
    // The string ends in a NUL, so the scan stays inside the file's bytes.
    unsigned int editorGuid = 0;
    int allowDebugging = 0;
    int waitAtStartup = 0;
    int startProfiler = 0;
    if (sscanf(text.c_str(), "listen %u %d %d %d", &editorGuid, &allowDebugging, &waitAtStartup, &startProfiler) == 4)
    {
        configuration.mode = kListenMode;
        configuration.editorGuid = editorGuid;
        configuration.allowDebugging = allowDebugging;
        configuration.waitForConnectionAtStartup = waitAtStartup != 0;
        configuration.startProfiler = startProfiler;
        return true;
    }
    if (ParseConnectForm(text, path, configuration))
    {
        configuration.mode = kConnectMode;
        return true;
    }
    configuration = Configuration();
    ErrorString(Format("PlayerConnection config should be in the format: \"%s\" or \"%s\"", kListenUsage, kConnectUsage));
    return false;
}

void PlayerConnection::CreateListenSocket()
{
    const uint32_t random = FirstXorshiftOutput((uint32_t)GetNetworkTimeNS());
    const uint16_t firstChoice = (uint16_t)(random & kListenPortMask);
    // A port of the range may be taken (the system also hands these out as ephemeral ports):
    // the next ones are tried, since peers learn the port from the announcement.
    m_ListenPort = (uint16_t)(kFirstListenPort + firstChoice);
    for (uint16_t offset = 0; offset <= kListenPortMask; ++offset)
    {
        const uint16_t port = (uint16_t)(kFirstListenPort + ((firstChoice + offset) & kListenPortMask));
        if (m_ListenSocket.StartListening("0.0.0.0", port, false))
        {
            m_ListenPort = port;
            break;
        }
    }
    printf_console("PlayerConnection initialized network socket : %s %i\n", "0.0.0.0", (int)m_ListenPort);
}

const char* PlayerConnection::GetAnnouncementAddress(const std::string& localIP)
{
    return localIP.compare(0, 7, "169.254") == 0 ? kLinkLocalBroadcast : kMulticastGroup;
}

void PlayerConnection::InitializeMulticastAddress(const std::string& localIP, uint16_t multicastPort)
{
    if (GetAnnouncementAddress(localIP) == kLinkLocalBroadcast)
    {
        if (!m_MulticastSocket.Initialize(kLinkLocalBroadcast, multicastPort, false))
            ErrorString("Unable to setup multicast socket for player connection.");
        if (!m_MulticastSocket.SetBroadcast(true))
            ErrorString("Unable to set broadcast mode for player connection socket.");
        printf_console("Broadcasting \"%s\" to [%s:%i]...\n", m_WhoAmI.c_str(), kLinkLocalBroadcast, (int)multicastPort);
        return;
    }
    if (!m_MulticastSocket.Initialize(kMulticastGroup, multicastPort, false))
        ErrorString("Unable to setup multicast socket for player connection.");
    printf_console("Multi-casting \"%s\" to [%s:%i]...\n", m_WhoAmI.c_str(), kMulticastGroup, (int)multicastPort);
    if (ms_AnnouncementInterface[0] != '\0')
    {
        m_MulticastSocket.SetInterface(ms_AnnouncementInterface);
        m_MulticastSocket.SetTTL(ms_AnnouncementTTL);
    }
    else
        m_MulticastSocket.SetTTL(kMulticastTTL);
    m_MulticastSocket.SetLoop(true);
}

void PlayerConnection::SetAnnouncementInterface(const char* interfaceAddress, uint8_t timeToLive)
{
    memset(ms_AnnouncementInterface, 0, sizeof(ms_AnnouncementInterface));
    if (interfaceAddress != nullptr)
        strncpy(ms_AnnouncementInterface, interfaceAddress, sizeof(ms_AnnouncementInterface) - 1);
    ms_AnnouncementTTL = timeToLive;
}

void PlayerConnection::Initialize(const std::string& dataPath, bool enableDebugging)
{
    if (ms_Instance != nullptr)
    {
        PlayerConnection& connection = *ms_Instance;
        if (!connection.m_IsEnabled)
            printf_console("PlayerConnection already initialized, but disabled\n");
        else if (connection.m_Mode == kListenMode)
            printf_console("PlayerConnection already initialized - listening to [%s:%i]\n", connection.m_LocalIP.c_str(), (int)connection.m_ListenPort);
        else if (connection.m_Mode == kConnectMode)
            printf_console("PlayerConnection already initialized - connecting to [%s:%i]\n", connection.m_ConnectToIP.c_str(), (int)kDirectConnectPort);
        else
            printf_console("PlayerConnection already initialized - unknown mode\n");
        return;
    }
    // The connection belongs to no allocation root.
    const bool pushed = push_allocation_root(nullptr, true);
    printf_console("PlayerConnection initialized from %s (debug = %i)\n", dataPath.c_str(), enableDebugging ? 1 : 0);
    GeneralConnection::Initialize();
    ms_Instance = KORVA_NEW(PlayerConnection, kMemNetwork)(dataPath, kMulticastPort, enableDebugging);
    if (pushed)
        pop_allocation_root();
}

void PlayerConnection::Cleanup()
{
    if (ms_Instance != nullptr)
        KORVA_DELETE(ms_Instance, kMemNetwork);
    GeneralConnection::Cleanup();
}

uint32_t PlayerConnection::NextConnectionGuid()
{
    return ms_ConnectionGuid.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void PlayerConnection::Poll()
{
    GeneralConnection::Poll();
    if (m_Mode == kConnectMode)
        PollConnectMode(0);
    else
        PollListenMode();
}

void PlayerConnection::PollListenMode()
{
    if (!m_IsEnabled)
        return;
    const uint64_t now = GetNetworkTimeNS();
    const uint64_t sinceAnnouncement = now - m_LastMulticastTime;
    if (HasConnections() && sinceAnnouncement <= kAnnouncementIntervalNS)
        return;

    if (m_ListenSocket.IsListening())
    {
        sockaddr_in address;
        socklen_t addressLength = sizeof(address);
        const int descriptor = m_ListenSocket.Accept(reinterpret_cast<sockaddr*>(&address), &addressLength);
        const std::string peer = descriptor >= 0 ? InAddrToIP(reinterpret_cast<const sockaddr*>(&address)) : std::string();
        // Taken off the queue and closed at once, so that the peer hears it is refused.
        if (descriptor >= 0 && GetConnectionCount() >= kMaxConnections)
        {
            WarningString(Format("PlayerConnection refused a connection from [%s]: %d peers are connected, the most it serves", peer.c_str(), kMaxConnections));
            Socket::Close(descriptor);
        }
        else if (descriptor >= 0)
        {
            printf_console("PlayerConnection accepted from [%s]\n", peer.c_str());
            RegisterConnection(NextConnectionGuid(), descriptor);
        }
    }

    const uint64_t interval = !HasConnections() && m_WaitingForPlayerConnectionAtStartup ? kWaitingAnnouncementIntervalNS : kAnnouncementIntervalNS;
    if (sinceAnnouncement > interval)
    {
        m_LastMulticastTime = now;
        m_MulticastSocket.Send(m_WhoAmI.c_str(), m_WhoAmI.size() + 1);
    }
}

void PlayerConnection::CloseConnectAttempt()
{
    if (m_ConnectingDescriptor >= 0)
        Socket::Close(m_ConnectingDescriptor);
    m_ConnectingDescriptor = -1;
}

PlayerConnection::ConnectState PlayerConnection::PollConnectMode(int waitMilliseconds)
{
    if (!m_IsEnabled || HasConnections())
        return kConnectDone;
    // The dial does not block: it starts here and later polls look whether it completed.
    if (m_ConnectingDescriptor < 0)
    {
        m_ConnectingDescriptor = Socket::Connect(m_ConnectToIP.c_str(), kDirectConnectPort, -1, false, true);
        m_ConnectStartTime = GetNetworkTimeNS();
        if (m_ConnectingDescriptor < 0)
        {
            ErrorString(Format("Connect failed for direct socket. Ip=%s, port=%d", m_ConnectToIP.c_str(), (int)kDirectConnectPort));
            return kConnectFailed;
        }
    }

    const int result = Socket::PollAsyncConnection(m_ConnectingDescriptor, waitMilliseconds);
    if (result == 0)
    {
        const int descriptor = m_ConnectingDescriptor;
        m_ConnectingDescriptor = -1;
        RegisterConnection(NextConnectionGuid(), descriptor);
        return kConnectDone;
    }
    const bool inProgress = Socket::GetError() == EINPROGRESS;
    if (inProgress && GetNetworkTimeNS() - m_ConnectStartTime <= kConnectTimeoutNS)
        return kConnectPending;
    if (inProgress)
        Socket::SetError(ETIMEDOUT);
    Socket::CheckError(-1, "connect failed");
    CloseConnectAttempt();
    ErrorString(Format("Connect failed for direct socket. Ip=%s, port=%d", m_ConnectToIP.c_str(), (int)kDirectConnectPort));
    return kConnectFailed;
}

void PlayerConnection::SendQuitAndDisconnect()
{
    SendMessage(0, kApplicationQuitMessage, nullptr, 0);
    WaitForFinish();
    DisconnectAll();
}

void InstallPlayerConnectionLogging(bool install)
{
    if (install)
    {
        SetLogEntryHandler(PlainLogToPlayerConnection);
        AddCleanLogEntryHandler(CleanLogToPlayerConnection);
    }
    else
        SetLogEntryHandler(nullptr);
}

bool PlainLogToPlayerConnection(LogType, const char* format, va_list args)
{
    ForwardLogEntry(GeneralConnection::kLogMessage, format, args);
    return true;
}

bool CleanLogToPlayerConnection(LogType, const char* format, va_list args)
{
    ForwardLogEntry(GeneralConnection::kCleanLogMessage, format, args);
    return true;
}

void TransferFileOverPlayerConnection(const std::string& fileName, const void* data, unsigned int length, const void* prefix, unsigned int prefixLength)
{
    printf_console("about to send file over playerconnection %s  with length %d\n", fileName.c_str(), (int)length);
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    if ((uint64_t)length + prefixLength > 0xFFFFFFFFull || fileName.size() > 0xFFFFFFFFull)
    {
        ErrorString(Format("File %s is too large to send over the player connection", fileName.c_str()));
        return;
    }

    dynamic_array<uint8_t> payload(kMemNetwork);
    MemoryCacheWriter sink(payload);
    CachedWriter writer;
    writer.InitWrite(sink);
    const uint32_t nameLength = (uint32_t)fileName.size();
    const uint32_t contentsLength = length + prefixLength;
    // Little-endian, as the machine is.
    writer.Write(nameLength);
    writer.Write(fileName.data(), nameLength);
    writer.Write(contentsLength);
    if (prefixLength != 0)
        writer.Write(prefix, prefixLength);
    writer.Write(data, length);
    writer.CompleteWriting();

    connection->SendMessage(0, GeneralConnection::kFileTransferMessage, payload.data(), (uint32_t)payload.size());

    if (connection->GetMode() != PlayerConnection::kConnectMode)
        return;
    const uint64_t start = GetNetworkTimeNS();
    for (;;)
    {
        connection->Poll();
        if (!connection->HasBytesToSend() || connection->GetMode() != PlayerConnection::kConnectMode)
            return;
        if (GetNetworkTimeNS() - start > kTransferDrainLimitNS)
        {
            WarningString(Format("File %s was not taken by the peer within 10 s; going on without waiting for it", fileName.c_str()));
            return;
        }
        Thread::Sleep(kTransferDrainSleepSeconds);
    }
}

void NotifyFileReadyOverPlayerConnection(const std::string& fileName)
{
    PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr)
        return;
    dynamic_array<uint8_t> payload(kMemNetwork);
    const uint32_t nameLength = (uint32_t)fileName.size();
    payload.resize_uninitialized(4 + nameLength);
    memcpy(payload.data(), &nameLength, 4);
    memcpy(payload.data() + 4, fileName.data(), nameLength);
    connection->SendMessage(0, GeneralConnection::kFileReadyMessage, payload.data(), (uint32_t)payload.size());
}
