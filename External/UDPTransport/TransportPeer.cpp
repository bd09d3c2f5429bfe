// The peer's connections, its update thread and its incoming queue; the remote procedure
// calls are in TransportPeerRPC.cpp.
//
// A datagram of a connection starts with the reliability layer's mark and the connection's
// session token. Every other datagram is an offline message: a mark, eight fixed bytes, an id
// and its fields. The offline messages are the connection request, the host's cookie, the two
// answers to a request, and the unconnected ping and pong.
//
// The handshake: the requester sends a request (protocol 3, its GUID, a random u64 nonce, the
// security switch, a u64 cookie, 0 at first, and the password); a host answers a request
// without a valid cookie with the nonce and the cookie, statelessly, and the requester sends the
// request again with it. A request with a valid cookie is refused (the nonce and the reason) or
// accepted (the nonce, the host's GUID, the requester's address as the host sees it and the u64
// session token). The requester takes only answers that carry its nonce, so that nobody who
// merely knows the host's address can answer for it. The host holds the connection as pending,
// invisible to its application and in no slot, until a datagram with the token arrives, and
// drops it when none comes within five seconds. When 32 are pending, the host that holds the
// most gives way to a newer one, its oldest first. A pending connection that finds every slot
// taken when it completes is refused then, with the nonce and the reason.
//
// The unconnected ping carries the time it left, the only-if-accepting flag and eight bytes of
// padding, so that its answer (the time and the host's GUID) is no larger: an address that has
// shown nothing gets nothing larger than what it sent.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/NetworkSimulator.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/StringCompressor.h"
#include "External/UDPTransport/TransportPlugin.h"
#include "External/UDPTransport/TransportRemoteSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace UDPTransport
{
namespace
{
const uint8_t kOfflineDatagramMark = 0x5A;
const uint8_t kOfflineMagic[8] = { 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x55, 0x44, 0x50 };
const size_t kOfflineHeaderSize = 1 + sizeof(kOfflineMagic);
const uint8_t kProtocolVersion = 3;

// The kinds of line a peer or a stranger can cause, each limited on its own.
enum PeerLogKind
{
    kLogNoTransportMessage,
    kLogMalformedOffline,
    kLogMalformedRequest,
    kLogOtherProtocol,
    kLogHandshakeUnfinished,
    kLogConnectionClosed,
    kLogWithoutToken,
    kLogMalformedDatagram,
    kLogNotificationFromPeer,
    kLogMalformedMessage,
    kLogSendRefused,
};

enum OfflineMessageID : uint8_t
{
    kOfflineConnectionRequest = 1,
    kOfflineConnectionAccepted = 2,
    kOfflineConnectionRefused = 3,
    kOfflinePing = 4,
    kOfflinePong = 5,
    kOfflineCookie = 6,
};

// Messages of a connection that the transport keeps to itself.
const uint8_t kIDConnectedPing = 0;
const uint8_t kIDConnectedPong = 3;

const uint64_t kPingInterval = 1000;
const uint64_t kClosingLinger = 1000;
const uint64_t kPendingPingLifetime = 10000;
const size_t kMaxPendingPings = 1024;
// What the main thread has not yet taken, by sender and in all, in bytes with the packets'
// own size; past either, a connection's messages wait at the sender.
const size_t kMaxIncomingBytesPerSender = 4u << 20;
const size_t kMaxIncomingBytes = 32u << 20;
// Well before those bounds a connection is asked to hold its messages back, and let go again
// at a quarter: what it had in flight still fits, so a receiver that is only slow loses
// nothing to the bound and its sender sees no loss.
const size_t kHoldIncomingBytesPerSender = kMaxIncomingBytesPerSender / 2;
const size_t kHoldIncomingBytes = kMaxIncomingBytes / 2;
// A pass reads this many datagrams before it answers and resends; the next pass follows at once.
const int kMaxDatagramsPerPass = 64;
const size_t kReceiveBufferSize = 65536;
const int kSocketBufferSize = 8 << 20;
const uint64_t kHandshakeTimeout = 5000;
const size_t kMaxPendingHandshakes = 32;
// A peer that holds our messages back longer than this is not slow but stuck, or hostile.
const uint64_t kMaxHoldMilliseconds = 30000;
// What may wait for the connections that hold us back, together, and for each at least: a lone
// slow receiver may be sent a burst of tens of megabytes, while many peers that hold for ever
// pin a few megabytes each.
const size_t kHeldQueuesBudget = 64u << 20;
const size_t kMinHeldQueueBytes = 4u << 20;
const size_t kPingPadding = 8;
// Packets of up to this many bytes are pooled, this many at most: 288 KB.
const size_t kPooledPacketBytes = 256;
const size_t kMaxPooledPackets = 1024;

uint64_t GetMonotonicMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

uint64_t AddressKey(const SystemAddress& address)
{
    return static_cast<uint64_t>(address.binaryAddress) << 16 | address.port;
}

SystemAddress FromSockaddr(const sockaddr_in& address)
{
    SystemAddress result;
    memcpy(&result.binaryAddress, &address.sin_addr, 4);
    result.port = ntohs(address.sin_port);
    return result;
}

sockaddr_in ToSockaddr(const SystemAddress& address)
{
    sockaddr_in result;
    memset(&result, 0, sizeof(result));
    result.sin_family = AF_INET;
    memcpy(&result.sin_addr, &address.binaryAddress, 4);
    result.sin_port = htons(address.port);
    return result;
}

// Dotted text or a host name, IPv4 only.
bool ResolveHost(const char* host, uint16_t port, SystemAddress& address)
{
    if (host == nullptr || *host == '\0')
        return false;
    if (address.SetBinaryAddress(host, port))
        return true;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
    address.port = port;
    freeaddrinfo(found);
    return true;
}

void BeginOffline(BitStream& stream, uint8_t id)
{
    stream.WriteUInt8(kOfflineDatagramMark);
    stream.WriteBytes(kOfflineMagic, sizeof(kOfflineMagic));
    stream.WriteUInt8(id);
}

// The id of a packet, behind its time stamp when it has one.
int MessageIdBehindTimestamp(const uint8_t* bytes, size_t length)
{
    return bytes[0] == kIDTimestamp && length >= 10 ? bytes[9] : bytes[0];
}

// The ids the transport queues for its own events (and a plug-in's punch-through outcome):
// a peer sending one as data would make the application see a connection come or go.
bool IsTransportNotification(const uint8_t* bytes, size_t length)
{
    const int id = MessageIdBehindTimestamp(bytes, length);
    return (id >= kIDConnectionRequestAccepted && id <= 25) || id == 74;
}

bool PasswordsMatch(const std::string& expected, const uint8_t* given, size_t length)
{
    // Compares every byte whatever differs, so the time taken tells nothing of the password.
    uint8_t difference = expected.size() == length ? 0 : 1;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<uint8_t>(given[i] ^ (i < expected.size() ? static_cast<uint8_t>(expected[i]) : 0));
    return difference == 0;
}
} // namespace

void* NetworkIDManager::Find(NetworkID id) const
{
    const auto found = m_Objects.find(id);
    return found != m_Objects.end() ? found->second : nullptr;
}

struct TransportPeer::DeliveryContext
{
    TransportPeer* peer;
    RemoteSystem* remote;
    uint64_t now;
};

TransportPeer::TransportPeer()
    : m_Simulator(KORVA_NEW(NetworkSimulator, kMemNetwork)())
{
}

TransportPeer::~TransportPeer()
{
    Shutdown(0);
    KORVA_DELETE(m_Simulator, kMemNetwork);
    for (void* block : m_PacketPool)
        KORVA_FREE(kMemNetwork, block);
}

TransportPeer* TransportPeerFactory::GetInstance()
{
    return KORVA_NEW(TransportPeer, kMemNetwork)();
}

void TransportPeerFactory::DestroyInstance(TransportPeer* peer)
{
    if (peer != nullptr)
        KORVA_DELETE(peer, kMemNetwork);
}

uint64_t TransportPeer::Now() const
{
    const TransportClockFunction clock = m_Clock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : UDPTransport::GetTime();
}

uint64_t TransportPeer::GetTime() const
{
    return Now();
}

bool TransportPeer::Startup(uint16_t maxConnections, int threadSleepMilliseconds, const SocketDescriptor* descriptors, unsigned descriptorCount, ThreadPriority threadPriority)
{
    if (IsActive())
        return false;
    if (maxConnections == 0 || descriptors == nullptr || descriptorCount == 0)
    {
        ErrorString("Transport: Startup needs at least one connection and one socket descriptor");
        return false;
    }
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(descriptors[0].port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!descriptors[0].hostAddress.empty() && inet_pton(AF_INET, descriptors[0].hostAddress.c_str(), &address.sin_addr) != 1)
    {
        ErrorString(Format("Transport: \"%s\" is not an IPv4 address to bind to", descriptors[0].hostAddress.c_str()));
        return false;
    }
    m_Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socklen_t length = sizeof(address);
    if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ErrorString(Format("Transport: cannot bind a UDP socket to port %u: %s", static_cast<unsigned>(descriptors[0].port), strerror(errno)));
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = -1;
        return false;
    }
    // Room for bursts while the update thread is busy: past the system's limit where the process
    // may, else up to it.
    const int bufferSize = kSocketBufferSize;
    if (setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUFFORCE, &bufferSize, sizeof(bufferSize)) != 0)
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    m_BoundAddress = FromSockaddr(address);
    m_WakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_InlineBuffer.resize(kReceiveBufferSize);
    m_MaximumConnections = maxConnections;
    m_ThreadSleepMilliseconds = threadSleepMilliseconds < 1 ? 1 : threadSleepMilliseconds;
    m_GUID = PeerGUID::Generate();
    m_Active.store(true, std::memory_order_release);

    m_UpdateThread = KORVA_NEW(Thread, kMemNetwork)();
    m_UpdateThread->SetName("TransportPeer");
    m_UpdateThread->SetPriority(threadPriority);
    if (!m_UpdateThread->Run(&TransportPeer::UpdateThreadMain, this))
    {
        KORVA_DELETE(m_UpdateThread, kMemNetwork);
        m_Active.store(false, std::memory_order_release);
        close(m_Socket);
        close(m_WakeDescriptor);
        m_Socket = m_WakeDescriptor = -1;
        return false;
    }
    return true;
}

void TransportPeer::Shutdown(uint32_t waitMilliseconds, uint8_t orderingChannel, PacketPriority notificationPriority)
{
    if (!IsActive())
        return;
    if (waitMilliseconds > 0)
    {
        {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            const uint8_t notification = kIDDisconnectionNotification;
            for (RemoteSystem* remote : m_RemoteSystems)
            {
                if (remote->state != RemoteSystem::kConnected)
                    continue;
                remote->layer.Send(&notification, 1, notificationPriority, kReliableOrdered, orderingChannel % kNumberOfOrderingChannels);
                remote->state = RemoteSystem::kClosing;
                remote->closeDeadline = Now() + waitMilliseconds;
            }
        }
        WakeUpdateThread();
        // Bounded by real time: a test's clock may stand still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            {
                std::lock_guard<std::mutex> lock(m_StateMutex);
                bool idle = true;
                for (const RemoteSystem* remote : m_RemoteSystems)
                    idle = idle && remote->layer.IsIdle();
                if (idle)
                    break;
            }
            TransportSleep(1);
        }
    }
    m_Active.store(false, std::memory_order_release);
    WakeUpdateThread();
    m_UpdateThread->WaitForExit(true);
    KORVA_DELETE(m_UpdateThread, kMemNetwork);
    close(m_Socket);
    close(m_WakeDescriptor);
    m_Socket = m_WakeDescriptor = -1;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        for (RemoteSystem* remote : m_RemoteSystems)
            KORVA_DELETE(remote, kMemNetwork);
        m_RemoteSystems.clear();
        m_HoldingCount.store(0, std::memory_order_release);
        for (ConnectAttempt* attempt : m_ConnectAttempts)
            KORVA_DELETE(attempt, kMemNetwork);
        m_ConnectAttempts.clear();
        m_PendingPings.clear();
        m_Simulator->Clear();
        for (Packet* packet : m_PassPackets)
            DeallocatePacket(packet);
        m_PassPackets.clear();
    }
    std::deque<Packet*, stl_allocator<Packet*, kMemNetworkId> > left;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        left.swap(m_Incoming);
        m_IncomingCount.store(0, std::memory_order_release);
        m_IncomingBytes = 0;
        m_IncomingBytesInAll.store(0, std::memory_order_release);
        m_IncomingBytesBySender.clear();
    }
    for (Packet* packet : left)
        DeallocatePacket(packet);
}

void* TransportPeer::UpdateThreadMain(void* peer)
{
    static_cast<TransportPeer*>(peer)->RunUpdateThread();
    return nullptr;
}

void TransportPeer::WakeUpdateThread()
{
    // One wake-up stands for every request made before the thread's next pass.
    if (m_WakeDescriptor < 0 || m_WakeRequested.exchange(true, std::memory_order_acq_rel))
        return;
    const uint64_t one = 1;
    ssize_t written = write(m_WakeDescriptor, &one, sizeof(one));
    (void)written;
}

void TransportPeer::RunUpdateThread()
{
    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > buffer(kReceiveBufferSize);
    while (!m_UpdateThread->IsQuitSignaled() && IsActive())
    {
        // While the main thread polls the socket itself, this thread leaves the socket to it,
        // so that every datagram does not wake two threads; it comes back within a sleep.
        const uint64_t sinceInlinePass = GetMonotonicMicroseconds() - m_LastInlinePass.load(std::memory_order_acquire);
        const bool mainThreadPolls = sinceInlinePass < 1000u * static_cast<uint64_t>(m_ThreadSleepMilliseconds);
        pollfd descriptors[2] = { { m_WakeDescriptor, POLLIN, 0 }, { m_Socket, POLLIN, 0 } };
        poll(descriptors, mainThreadPolls ? 1 : 2, m_ThreadSleepMilliseconds);
        if (descriptors[0].revents & POLLIN)
        {
            uint64_t count = 0;
            ssize_t got = read(m_WakeDescriptor, &count, sizeof(count));
            (void)got;
        }
        m_WakeRequested.store(false, std::memory_order_release);
        // A main thread inside a pass is doing this pass's work already.
        std::unique_lock<std::mutex> lock(m_StateMutex, std::try_to_lock);
        if (lock.owns_lock())
            UpdatePass(buffer.data(), buffer.size());
    }
}

bool TransportPeer::TryUpdateInline(bool readSocket)
{
    // The caller's thread does the pass when the update thread is not in one: a main thread
    // that polls then sends and receives without waiting for the update thread to wake.
    std::unique_lock<std::mutex> lock(m_StateMutex, std::try_to_lock);
    if (!lock.owns_lock() || !IsActive())
        return false;
    if (readSocket)
        m_LastInlinePass.store(GetMonotonicMicroseconds(), std::memory_order_release);
    UpdatePass(readSocket ? m_InlineBuffer.data() : nullptr, m_InlineBuffer.size(), true);
    return true;
}

void TransportPeer::UpdatePass(uint8_t* buffer, size_t bufferSize, bool forApplication)
{
    const uint64_t now = Now();
    int datagramsRead = 0;
    for (; buffer != nullptr && datagramsRead < kMaxDatagramsPerPass; ++datagramsRead)
    {
        sockaddr_in from;
        socklen_t fromLength = sizeof(from);
        const ssize_t received = recvfrom(m_Socket, buffer, bufferSize, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0)
            break;
        if (received == 0 || fromLength != sizeof(from))
            continue;
        HandleDatagram(FromSockaddr(from), buffer, static_cast<size_t>(received), now);
    }
    // A pass that stopped at its limit left datagrams in the socket, acknowledgements among
    // them: while this peer is behind on its own input, a connection's time-out is extended by
    // as long as that has lasted, up to one time-out more, so that a peer is not blamed for
    // our backlog (a flood cannot keep dead connections for longer than that).
    if (buffer != nullptr)
    {
        if (datagramsRead < kMaxDatagramsPerPass)
            m_BacklogSince = 0;
        else if (m_BacklogSince == 0)
            m_BacklogSince = now;
    }
    const uint64_t backlog = m_BacklogSince != 0 ? now - std::min(now, m_BacklogSince) : 0;

    for (size_t i = 0; i < m_ConnectAttempts.size();)
    {
        ConnectAttempt& attempt = *m_ConnectAttempts[i];
        if (attempt.nextAttemptTime > now)
        {
            ++i;
            continue;
        }
        if (attempt.attemptsMade >= attempt.attempts)
        {
            QueueNotification(attempt.address, kUnassignedPeerGUID, kIDConnectionAttemptFailed);
            KORVA_DELETE(m_ConnectAttempts[i], kMemNetwork);
            m_ConnectAttempts.erase(m_ConnectAttempts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        BitStream request;
        BeginOffline(request, kOfflineConnectionRequest);
        request.WriteUInt8(kProtocolVersion);
        request.WriteUInt64(m_GUID.g);
        request.WriteUInt64(attempt.nonce);
        request.WriteUInt8(m_SecurityEnabled.load(std::memory_order_acquire) ? 1 : 0);
        request.WriteUInt64(attempt.cookie);
        request.WriteUInt8(static_cast<uint8_t>(attempt.password.size()));
        request.WriteBytes(attempt.password.data(), attempt.password.size());
        SendOffline(attempt.address, request);
        attempt.attemptsMade++;
        attempt.nextAttemptTime = now + attempt.interval;
        ++i;
    }

    for (auto ping = m_PendingPings.begin(); ping != m_PendingPings.end();)
        ping = ping->second <= now ? m_PendingPings.erase(ping) : std::next(ping);

    const bool occasionalPing = m_OccasionalPing.load(std::memory_order_acquire);
    for (size_t i = 0; i < m_RemoteSystems.size(); ++i)
    {
        RemoteSystem& remote = *m_RemoteSystems[i];
        if (remote.state == RemoteSystem::kRemove)
            continue;
        // The application never heard of a pending connection: it goes without a word.
        if (remote.state == RemoteSystem::kPending && now >= remote.closeDeadline)
        {
            LogPeerLine(remote.address, kLogHandshakeUnfinished, now, "%s did not finish its connection handshake within %llu s", remote.address.ToString().c_str(), (unsigned long long)(kHandshakeTimeout / 1000));
            remote.state = RemoteSystem::kRemove;
            continue;
        }
        // Nothing of ours reaches a peer that holds it back: what waits for it is bounded in
        // bytes (SendToRemote) and in time by this.
        if (remote.state == RemoteSystem::kConnected && remote.layer.GetHeldDuration(now) > kMaxHoldMilliseconds)
        {
            LoseConnection(remote, Format("it held our messages back for more than %llu s", (unsigned long long)(kMaxHoldMilliseconds / 1000)).c_str());
            continue;
        }
        const uint64_t silence = now - std::min(now, remote.lastReceiveTime);
        // A peer that holds our messages back is alive, only behind: nothing is in flight to it.
        const uint64_t unacknowledged = remote.layer.GetOldestUnacknowledgedAge(now);
        const uint64_t allowed = remote.timeout + std::min<uint64_t>(backlog, remote.timeout);
        if (silence > allowed || unacknowledged > allowed)
        {
            if (remote.state == RemoteSystem::kClosing)
                remote.state = RemoteSystem::kRemove;
            else
                LoseConnection(remote, silence > allowed ? Format("connection lost: nothing heard for %llu s", (unsigned long long)(silence / 1000)).c_str()
                                                                : Format("connection lost: no acknowledgement for %llu s", (unsigned long long)(unacknowledged / 1000)).c_str());
            continue;
        }
        if (remote.state == RemoteSystem::kClosing && (remote.layer.IsIdle() || now >= remote.closeDeadline))
        {
            remote.state = RemoteSystem::kRemove;
            continue;
        }
        // A keep-alive when the line has been quiet, and a ping a second while messages wait
        // for acknowledgement: a ping is never resent, so its round trip is a clean sample for
        // the resend timer even when every message had to be resent. With occasional pings
        // also while the line is busy.
        if (now >= remote.nextPingTime && (now - std::min(now, remote.layer.GetLastSendTime()) >= kPingInterval || remote.layer.GetOldestUnacknowledgedAge(now) > 0))
            SendPing(remote, now);
        else if (occasionalPing && now >= remote.nextOccasionalPingTime)
            SendPing(remote, now);
        UpdateHold(remote);
        // A pass for the application leaves the acknowledgement of what it hands over to the
        // answer the application may send at once.
        DeliveryContext context = { this, &remote, now };
        remote.layer.Update(now, &TransportPeer::SendDatagram, &context, forApplication && remote.deliveredInPass);
        remote.deliveredInPass = false;
    }
    for (size_t i = m_RemoteSystems.size(); i-- > 0;)
        if (m_RemoteSystems[i]->state == RemoteSystem::kRemove)
            RemoveRemoteSystem(i);
    m_Simulator->Release(now, &TransportPeer::SendThroughSimulator, this);
    FlushPassPackets();
}

void TransportPeer::ProcessDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length)
{
    if (!IsActive() || bytes == nullptr || length == 0)
        return;
    std::lock_guard<std::mutex> lock(m_StateMutex);
    HandleDatagram(from, bytes, length, Now());
    FlushPassPackets();
}

void TransportPeer::FlushPassPackets()
{
    if (m_PassPackets.empty())
        return;
    // Everything acknowledged is kept: the bound on the queue is kept by taking no more messages
    // from a connection whose share is full (HasIncomingRoom).
    std::lock_guard<std::mutex> queueLock(m_QueueMutex);
    for (Packet* packet : m_PassPackets)
    {
        m_Incoming.push_back(packet);
        CountIncoming(packet, true);
    }
    m_IncomingCount.store(m_Incoming.size(), std::memory_order_release);
    m_PassPackets.clear();
}

void TransportPeer::CountIncoming(const Packet* packet, bool added)
{
    const size_t bytes = sizeof(Packet) + packet->length;
    const uint64_t key = AddressKey(packet->systemAddress);
    if (added)
    {
        m_IncomingBytes += bytes;
        m_IncomingBytesInAll.store(m_IncomingBytes, std::memory_order_release);
        m_IncomingBytesBySender[key] += bytes;
        return;
    }
    m_IncomingBytes -= std::min(m_IncomingBytes, bytes);
    m_IncomingBytesInAll.store(m_IncomingBytes, std::memory_order_release);
    const auto found = m_IncomingBytesBySender.find(key);
    if (found == m_IncomingBytesBySender.end())
        return;
    if (found->second <= bytes)
        m_IncomingBytesBySender.erase(found);
    else
        found->second -= bytes;
}

size_t TransportPeer::IncomingBytesFrom(const SystemAddress& from) const
{
    const auto found = m_IncomingBytesBySender.find(AddressKey(from));
    return found != m_IncomingBytesBySender.end() ? found->second : 0;
}

bool TransportPeer::HasIncomingRoom(RemoteSystem& remote)
{
    // Most of the time the whole queue is far below every mark: no lock for each datagram.
    if (!remote.layer.IsHoldingPeer() && m_IncomingBytesInAll.load(std::memory_order_acquire) < kHoldIncomingBytesPerSender)
        return true;
    size_t fromSender = 0, total = 0;
    {
        std::lock_guard<std::mutex> queueLock(m_QueueMutex);
        fromSender = IncomingBytesFrom(remote.address);
        total = m_IncomingBytes;
    }
    UpdateHold(remote, fromSender, total);
    return total < kMaxIncomingBytes && fromSender < kMaxIncomingBytesPerSender;
}

void TransportPeer::UpdateHold(RemoteSystem& remote)
{
    if (!remote.layer.IsHoldingPeer() && m_IncomingBytesInAll.load(std::memory_order_acquire) < kHoldIncomingBytesPerSender)
        return;
    size_t fromSender = 0, total = 0;
    {
        std::lock_guard<std::mutex> queueLock(m_QueueMutex);
        fromSender = IncomingBytesFrom(remote.address);
        total = m_IncomingBytes;
    }
    UpdateHold(remote, fromSender, total);
}

void TransportPeer::UpdateHold(RemoteSystem& remote, size_t fromSender, size_t total)
{
    const bool holding = remote.layer.IsHoldingPeer();
    const bool hold = holding ? (fromSender > kHoldIncomingBytesPerSender / 2 || total > kHoldIncomingBytes / 2)
                              : (fromSender >= kHoldIncomingBytesPerSender || total >= kHoldIncomingBytes);
    if (hold == holding)
        return;
    remote.layer.SetHoldingPeer(hold);
    m_HoldingCount.fetch_add(hold ? 1 : -1, std::memory_order_acq_rel);
}

void TransportPeer::SendPing(RemoteSystem& remote, uint64_t now)
{
    uint8_t ping[9] = { kIDConnectedPing };
    for (int i = 0; i < 8; ++i)
        ping[1 + i] = static_cast<uint8_t>(now >> (56 - 8 * i));
    remote.layer.Send(ping, sizeof(ping), kPrioritySystem, kUnreliable, 0);
    remote.nextPingTime = now + kPingInterval;
    remote.nextOccasionalPingTime = now + kOccasionalPingInterval;
}

void TransportPeer::SendDatagram(void* context, const uint8_t* bytes, size_t length)
{
    const DeliveryContext* delivery = static_cast<const DeliveryContext*>(context);
    TransportPeer* peer = delivery->peer;
    if (peer->m_Simulator->IsActive())
        peer->m_Simulator->Submit(delivery->remote->address, bytes, length, delivery->now, &TransportPeer::SendThroughSimulator, peer);
    else
        peer->SendRaw(delivery->remote->address, bytes, length);
}

void TransportPeer::SendThroughSimulator(void* peer, const SystemAddress& to, const uint8_t* bytes, size_t length)
{
    static_cast<TransportPeer*>(peer)->SendRaw(to, bytes, length);
}

void TransportPeer::SendRaw(const SystemAddress& to, const uint8_t* bytes, size_t length)
{
    const sockaddr_in address = ToSockaddr(to);
    // A full send buffer loses the datagram, as the network would; the reliability layer resends.
    sendto(m_Socket, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
}

void TransportPeer::SendOffline(const SystemAddress& to, const BitStream& message)
{
    if (m_Simulator->IsActive())
        m_Simulator->Submit(to, message.GetData(), message.GetNumberOfBytesUsed(), Now(), &TransportPeer::SendThroughSimulator, this);
    else
        SendRaw(to, message.GetData(), message.GetNumberOfBytesUsed());
}

TransportPeer::RemoteSystem* TransportPeer::FindRemoteSystem(const SystemAddress& address) const
{
    for (RemoteSystem* remote : m_RemoteSystems)
        if (remote->address == address && remote->state != RemoteSystem::kRemove)
            return remote;
    return nullptr;
}

TransportPeer::RemoteSystem* TransportPeer::AddRemoteSystem(const SystemAddress& address, const PeerGUID& guid, bool incoming, uint64_t sessionToken, uint64_t now)
{
    RemoteSystem* remote = KORVA_NEW(RemoteSystem, kMemNetwork)(address, guid, incoming, sessionToken, &m_ReassemblyBudget, now);
    remote->timeout = m_DefaultTimeout;
    m_RemoteSystems.push_back(remote);
    // The first ping sets the round trip and the clock differential at once.
    SendPing(*remote, now);
    return remote;
}

void TransportPeer::RemoveRemoteSystem(size_t index)
{
    if (m_RemoteSystems[index]->layer.IsHoldingPeer())
        m_HoldingCount.fetch_sub(1, std::memory_order_acq_rel);
    KORVA_DELETE(m_RemoteSystems[index], kMemNetwork);
    m_RemoteSystems.erase(m_RemoteSystems.begin() + static_cast<std::ptrdiff_t>(index));
}

void TransportPeer::LoseConnection(RemoteSystem& remote, const char* cause)
{
    if (cause != nullptr)
        LogPeerLine(remote.address, kLogConnectionClosed, Now(), "closed the connection to %s: %s", remote.address.ToString().c_str(), cause);
    QueueNotification(remote.address, remote.guid, kIDConnectionLost);
    remote.state = RemoteSystem::kRemove;
}

void TransportPeer::LogPeerLine(const SystemAddress& from, int kind, uint64_t now, const char* format, ...)
{
    std::string line;
    va_list args;
    va_start(args, format);
    const bool written = m_LogLimiter.FormatLineV(from, kind, now, line, format, args);
    va_end(args);
    if (written)
        ErrorString(Format("Transport: %s", line.c_str()));
}

size_t TransportPeer::CountConnections(size_t& incoming) const
{
    size_t connections = 0;
    incoming = 0;
    for (const RemoteSystem* remote : m_RemoteSystems)
    {
        if (remote->state == RemoteSystem::kPending || remote->state == RemoteSystem::kRemove)
            continue;
        ++connections;
        incoming += remote->incoming ? 1 : 0;
    }
    return connections;
}

bool TransportPeer::HasFreeIncomingSlot() const
{
    size_t incoming = 0;
    const size_t connections = CountConnections(incoming);
    return incoming < GetMaximumIncomingConnections() && connections < m_MaximumConnections;
}

void TransportPeer::MakeRoomForPendingHandshake()
{
    size_t pending = 0;
    for (const RemoteSystem* remote : m_RemoteSystems)
        pending += remote->state == RemoteSystem::kPending ? 1 : 0;
    if (pending < kMaxPendingHandshakes)
        return;
    // The host (IP address) that holds the most gives way, its oldest first: one host with many
    // ports has the whole set only while nobody else asks, and cannot keep another host's
    // handshake from completing.
    RemoteSystem* givesWay = nullptr;
    size_t mostOfAHost = 0;
    for (RemoteSystem* remote : m_RemoteSystems)
    {
        if (remote->state != RemoteSystem::kPending)
            continue;
        size_t ofHost = 0;
        RemoteSystem* oldestOfHost = nullptr;
        for (RemoteSystem* other : m_RemoteSystems)
        {
            if (other->state != RemoteSystem::kPending || other->address.binaryAddress != remote->address.binaryAddress)
                continue;
            ++ofHost;
            if (oldestOfHost == nullptr || other->closeDeadline < oldestOfHost->closeDeadline)
                oldestOfHost = other;
        }
        if (ofHost > mostOfAHost || (ofHost == mostOfAHost && oldestOfHost->closeDeadline < givesWay->closeDeadline))
        {
            mostOfAHost = ofHost;
            givesWay = oldestOfHost;
        }
    }
    // Told, so that a real player whose handshake gave way hears why at once.
    SendConnectionRefused(givesWay->address, givesWay->handshakeNonce, kIDNoFreeIncomingConnections);
    givesWay->state = RemoteSystem::kRemove;
}

void TransportPeer::HandleDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length, uint64_t now)
{
    if (bytes[0] == kConnectedDatagramMark)
    {
        RemoteSystem* remote = FindRemoteSystem(from);
        // Connection traffic from an address without a connection is dropped unread, and so is
        // a datagram without the connection's token: whoever sent it only knows the address.
        if (remote == nullptr)
            return;
        if (!ReliabilityLayer::CarriesToken(bytes, length, remote->sessionToken))
        {
            LogPeerLine(from, kLogWithoutToken, now, "dropped a datagram of %zu bytes without the connection's session token from %s", length, from.ToString().c_str());
            return;
        }
        // The token proves the peer heard our acceptance: the handshake is done, if a slot is
        // still free for it.
        if (remote->state == RemoteSystem::kPending)
        {
            if (!HasFreeIncomingSlot())
            {
                SendConnectionRefused(remote->address, remote->handshakeNonce, kIDNoFreeIncomingConnections);
                remote->state = RemoteSystem::kRemove;
                return;
            }
            remote->state = RemoteSystem::kConnected;
            QueueNotification(remote->address, remote->guid, kIDNewIncomingConnection);
        }
        DeliveryContext context = { this, remote, now };
        const ReliabilityLayer::ReceiveResult result = remote->layer.HandleDatagram(bytes, length, now, &TransportPeer::DeliverMessage, &context, HasIncomingRoom(*remote));
        if (result == ReliabilityLayer::kDatagramAccepted)
            remote->lastReceiveTime = now;
        else if (result == ReliabilityLayer::kDatagramMalformed)
            LogPeerLine(from, kLogMalformedDatagram, now, "dropped a malformed datagram of %zu bytes from %s", length, from.ToString().c_str());
        else if (result == ReliabilityLayer::kPeerOverran && remote->state != RemoteSystem::kRemove)
            LoseConnection(*remote, "it sent past the bounds of the connection's buffers");
        // Handed over at once, so that the next datagram's room counts these packets.
        FlushPassPackets();
        return;
    }
    if (length < kOfflineHeaderSize + 1 || bytes[0] != kOfflineDatagramMark || memcmp(bytes + 1, kOfflineMagic, sizeof(kOfflineMagic)) != 0)
    {
        LogPeerLine(from, kLogNoTransportMessage, now, "dropped a datagram of %zu bytes from %s that is no transport message", length, from.ToString().c_str());
        return;
    }
    HandleOfflineDatagram(from, bytes, length, now);
}

void TransportPeer::HandleOfflineDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length, uint64_t now)
{
    BitStream message(bytes + kOfflineHeaderSize, length - kOfflineHeaderSize);
    uint8_t id = 0;
    message.ReadUInt8(id);
    const size_t fieldBytes = length - kOfflineHeaderSize - 1;
    switch (id)
    {
    case kOfflineConnectionRequest:
        HandleConnectionRequest(from, message, now);
        return;
    case kOfflinePing:
    {
        uint64_t sentTime = 0;
        uint8_t onlyIfAccepting = 0;
        // Only a padded ping, as large as its pong, is answered.
        if (fieldBytes != 9 + kPingPadding || !message.ReadUInt64(sentTime) || !message.ReadUInt8(onlyIfAccepting))
            break;
        if (onlyIfAccepting != 0 && !HasFreeIncomingSlot())
            return;
        BitStream pong;
        BeginOffline(pong, kOfflinePong);
        pong.WriteUInt64(sentTime);
        pong.WriteUInt64(m_GUID.g);
        SendOffline(from, pong);
        return;
    }
    case kOfflinePong:
    {
        uint64_t sentTime = 0, guid = 0;
        if (fieldBytes != 16 || !message.ReadUInt64(sentTime) || !message.ReadUInt64(guid))
            break;
        // Only an address we pinged may answer, once.
        const auto pending = m_PendingPings.find(AddressKey(from));
        if (pending == m_PendingPings.end())
            return;
        m_PendingPings.erase(pending);
        uint8_t pongPacket[9] = { kIDPong };
        for (int i = 0; i < 8; ++i)
            pongPacket[1 + i] = static_cast<uint8_t>(sentTime >> (56 - 8 * i));
        PeerGUID sender;
        sender.g = guid;
        QueuePacket(from, sender, pongPacket, sizeof(pongPacket));
        return;
    }
    case kOfflineCookie:
    case kOfflineConnectionAccepted:
    case kOfflineConnectionRefused:
        if (HandleConnectAnswer(from, id, message, fieldBytes, now))
            return;
        break;
    default:
        break;
    }
    LogPeerLine(from, kLogMalformedOffline, now, "dropped a malformed offline message %d of %zu bytes from %s", id, length, from.ToString().c_str());
}

bool TransportPeer::HandleConnectAnswer(const SystemAddress& from, uint8_t id, BitStream& answer, size_t fieldBytes, uint64_t now)
{
    // Every answer carries the nonce of the request it answers; one that carries another answers
    // nothing of ours, whoever sent it from the host's address, and is dropped unread.
    uint64_t nonce = 0;
    if (!answer.ReadUInt64(nonce))
        return true;
    size_t attemptIndex = 0;
    while (attemptIndex < m_ConnectAttempts.size() && (m_ConnectAttempts[attemptIndex]->address != from || m_ConnectAttempts[attemptIndex]->nonce != nonce))
        ++attemptIndex;
    if (attemptIndex == m_ConnectAttempts.size())
    {
        // A host whose slots filled while our handshake completed refuses the connection then.
        RemoteSystem* connected = FindRemoteSystem(from);
        uint8_t reason = 0;
        if (id != kOfflineConnectionRefused || connected == nullptr || connected->incoming || connected->handshakeNonce != nonce || connected->state != RemoteSystem::kConnected)
            return true;
        if (fieldBytes != 9 || !answer.ReadUInt8(reason) || reason != kIDNoFreeIncomingConnections)
            return false;
        QueueNotification(from, connected->guid, reason);
        connected->state = RemoteSystem::kRemove;
        return true;
    }
    ConnectAttempt& attempt = *m_ConnectAttempts[attemptIndex];
    PeerGUID guid;
    SystemAddress external;
    uint8_t reason = 0;
    uint64_t token = 0;
    if (id == kOfflineCookie)
    {
        uint64_t cookie = 0;
        if (fieldBytes != 16 || !answer.ReadUInt64(cookie))
            return false;
        // The request goes again at once, with the cookie.
        attempt.cookie = cookie;
        attempt.nextAttemptTime = now;
        return true;
    }
    if (id == kOfflineConnectionAccepted)
    {
        if (fieldBytes != 30 || !answer.ReadUInt64(guid.g) || !external.Read(answer) || !answer.ReadUInt64(token))
            return false;
    }
    else if (fieldBytes != 9 || !answer.ReadUInt8(reason)
        || (reason != kIDAlreadyConnected && reason != kIDNoFreeIncomingConnections && reason != kIDPublicKeyMismatch && reason != kIDConnectionBanned && reason != kIDInvalidPassword))
        return false;
    const uint32_t timeout = attempt.timeout;
    KORVA_DELETE(m_ConnectAttempts[attemptIndex], kMemNetwork);
    m_ConnectAttempts.erase(m_ConnectAttempts.begin() + static_cast<std::ptrdiff_t>(attemptIndex));
    if (id == kOfflineConnectionRefused)
    {
        QueueNotification(from, kUnassignedPeerGUID, reason);
        return true;
    }
    if (FindRemoteSystem(from) != nullptr)
        return true;
    size_t incoming = 0;
    if (CountConnections(incoming) >= m_MaximumConnections)
    {
        QueueNotification(from, guid, kIDNoFreeIncomingConnections);
        return true;
    }
    RemoteSystem* remote = AddRemoteSystem(from, guid, false, token, now);
    remote->externalID = external;
    remote->handshakeNonce = nonce;
    if (timeout > 0)
        remote->timeout = timeout;
    QueueNotification(from, guid, kIDConnectionRequestAccepted);
    return true;
}

void TransportPeer::SendConnectionAccepted(const RemoteSystem& remote)
{
    BitStream answer;
    BeginOffline(answer, kOfflineConnectionAccepted);
    answer.WriteUInt64(remote.handshakeNonce);
    answer.WriteUInt64(m_GUID.g);
    remote.address.Write(answer);
    answer.WriteUInt64(remote.sessionToken);
    SendOffline(remote.address, answer);
}

void TransportPeer::SendConnectionRefused(const SystemAddress& to, uint64_t nonce, uint8_t reason)
{
    BitStream answer;
    BeginOffline(answer, kOfflineConnectionRefused);
    answer.WriteUInt64(nonce);
    answer.WriteUInt8(reason);
    SendOffline(to, answer);
}

void TransportPeer::HandleConnectionRequest(const SystemAddress& from, BitStream& request, uint64_t now)
{
    uint8_t protocol = 0, security = 0, passwordLength = 0;
    PeerGUID guid;
    uint64_t nonce = 0, cookie = 0;
    uint8_t password[255];
    if (!request.ReadUInt8(protocol))
    {
        LogPeerLine(from, kLogMalformedRequest, now, "dropped a malformed connection request from %s", from.ToString().c_str());
        return;
    }
    if (protocol != kProtocolVersion)
    {
        LogPeerLine(from, kLogOtherProtocol, now, "dropped a connection request of protocol %u from %s", static_cast<unsigned>(protocol), from.ToString().c_str());
        return;
    }
    if (!request.ReadUInt64(guid.g) || !request.ReadUInt64(nonce) || !request.ReadUInt8(security) || !request.ReadUInt64(cookie) || !request.ReadUInt8(passwordLength)
        || request.GetNumberOfUnreadBits() != passwordLength * 8u || !request.ReadBytes(password, passwordLength))
    {
        LogPeerLine(from, kLogMalformedRequest, now, "dropped a malformed connection request from %s", from.ToString().c_str());
        return;
    }
    // Nothing is decided for an address that has not shown it receives what is sent to it: the
    // cookie answer is smaller than the request and leaves nothing behind.
    if (!m_Cookies.Check(from, guid.g, cookie, now))
    {
        BitStream answer;
        BeginOffline(answer, kOfflineCookie);
        answer.WriteUInt64(nonce);
        answer.WriteUInt64(m_Cookies.Make(from, guid.g, now));
        SendOffline(from, answer);
        return;
    }
    RemoteSystem* existing = FindRemoteSystem(from);
    if (existing != nullptr)
    {
        // The same peer asking again lost our answer; another peer on that address is refused.
        if (existing->guid != guid || (existing->state != RemoteSystem::kConnected && existing->state != RemoteSystem::kPending))
        {
            SendConnectionRefused(from, nonce, kIDAlreadyConnected);
            return;
        }
        existing->handshakeNonce = nonce;
        SendConnectionAccepted(*existing);
        return;
    }
    uint8_t refusal = 0;
    if (!HasFreeIncomingSlot())
        refusal = kIDNoFreeIncomingConnections;
    else if (!PasswordsMatch(m_IncomingPassword, password, passwordLength))
        refusal = kIDInvalidPassword;
    else if ((security != 0) != m_SecurityEnabled.load(std::memory_order_acquire))
        refusal = kIDPublicKeyMismatch;
    if (refusal != 0)
    {
        SendConnectionRefused(from, nonce, refusal);
        return;
    }
    MakeRoomForPendingHandshake();
    RemoteSystem* remote = AddRemoteSystem(from, guid, true, HandshakeCookies::NewSessionToken(), now);
    remote->state = RemoteSystem::kPending;
    remote->closeDeadline = now + kHandshakeTimeout;
    remote->handshakeNonce = nonce;
    SendConnectionAccepted(*remote);
}

void TransportPeer::DeliverMessage(void* context, const uint8_t* bytes, size_t length)
{
    const DeliveryContext* delivery = static_cast<const DeliveryContext*>(context);
    delivery->peer->HandleConnectedMessage(*delivery->remote, bytes, length, delivery->now);
}

void TransportPeer::HandleConnectedMessage(RemoteSystem& remote, const uint8_t* bytes, size_t length, uint64_t now)
{
    // Nothing after a disconnection or a fault counts.
    if (remote.state == RemoteSystem::kRemove)
        return;
    switch (bytes[0])
    {
    case kIDConnectedPing:
    {
        if (length != 9)
            break;
        uint8_t pong[17];
        pong[0] = kIDConnectedPong;
        memcpy(pong + 1, bytes + 1, 8);
        for (int i = 0; i < 8; ++i)
            pong[9 + i] = static_cast<uint8_t>(now >> (56 - 8 * i));
        remote.layer.Send(pong, sizeof(pong), kPrioritySystem, kUnreliable, 0);
        return;
    }
    case kIDConnectedPong:
    {
        if (length != 17)
            break;
        uint64_t sentTime = 0, remoteTime = 0;
        for (int i = 0; i < 8; ++i)
        {
            sentTime = sentTime << 8 | bytes[1 + i];
            remoteTime = remoteTime << 8 | bytes[9 + i];
        }
        if (sentTime > now)
            break;
        const int roundTrip = static_cast<int>(std::min<uint64_t>(now - sentTime, 0x7FFFFFFF));
        // Pings go unreliable, never resent: each is a clean sample for the resend timer too.
        remote.layer.AddRoundTripSample(roundTrip);
        remote.lastPing = roundTrip;
        remote.pingTotal += roundTrip;
        remote.pingCount++;
        // The shortest round trip bounds the clock differential's error most tightly.
        if (remote.lowestPing < 0 || roundTrip <= remote.lowestPing)
        {
            remote.lowestPing = roundTrip;
            remote.clockDifferential = static_cast<int64_t>(remoteTime + static_cast<uint64_t>(roundTrip / 2)) - static_cast<int64_t>(now);
            remote.hasClockDifferential = true;
        }
        return;
    }
    case kIDDisconnectionNotification:
        QueueNotification(remote.address, remote.guid, kIDDisconnectionNotification);
        remote.state = RemoteSystem::kRemove;
        return;
    case kIDRPCMapping:
    {
        BitStream mapping(bytes + 1, length - 1);
        std::string name;
        uint8_t index = 0;
        if (!StringCompressor::Instance().DecodeString(name, kMaxRPCNameLength + 1, mapping) || !mapping.ReadCompressed(index) || name.empty())
            break;
        if (index != kUndefinedRPCIndex && (remote.rpcIndices.size() < 256 || remote.rpcIndices.count(name) != 0))
            remote.rpcIndices[name] = index;
        return;
    }
    default:
        if (IsTransportNotification(bytes, length))
        {
            LogPeerLine(remote.address, kLogNotificationFromPeer, now, "refused message %d from %s: it is the transport's own notification and never comes from a peer", MessageIdBehindTimestamp(bytes, length), remote.address.ToString().c_str());
            return;
        }
        QueuePacket(remote.address, remote.guid, bytes, length);
        remote.deliveredInPass = true;
        return;
    }
    LogPeerLine(remote.address, kLogMalformedMessage, now, "dropped a malformed message %d of %zu bytes from %s", bytes[0], length, remote.address.ToString().c_str());
}

void TransportPeer::QueuePacket(const SystemAddress& from, const PeerGUID& guid, const uint8_t* bytes, size_t length)
{
    Packet* packet = AllocatePacket(length);
    packet->systemAddress = from;
    packet->guid = guid;
    memcpy(packet->data, bytes, length);
    m_PassPackets.push_back(packet);
}

Packet* TransportPeer::AllocatePacket(size_t length)
{
    // One block holds the packet and its bytes. Small packets, most of a stream, come from
    // blocks the application gave back: the thread that queues a packet is rarely the one that
    // releases it, and the heap's cross-thread frees cost more than the rest of a message.
    const bool pooled = length <= kPooledPacketBytes;
    void* block = nullptr;
    if (pooled)
    {
        std::lock_guard<std::mutex> lock(m_PacketPoolMutex);
        if (!m_PacketPool.empty())
        {
            block = m_PacketPool.back();
            m_PacketPool.pop_back();
        }
    }
    if (block == nullptr)
        block = KORVA_MALLOC(kMemNetwork, sizeof(Packet) + (pooled ? kPooledPacketBytes : length));
    Packet* packet = new (block) Packet();
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->data = reinterpret_cast<uint8_t*>(packet + 1);
    packet->pooled = pooled;
    return packet;
}

void TransportPeer::PushBackPacket(Packet* packet, bool pushAtHead)
{
    if (packet == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    if (pushAtHead)
        m_Incoming.push_front(packet);
    else
        m_Incoming.push_back(packet);
    CountIncoming(packet, true);
    m_IncomingCount.store(m_Incoming.size(), std::memory_order_release);
}

void TransportPeer::QueueNotification(const SystemAddress& from, const PeerGUID& guid, uint8_t id)
{
    QueuePacket(from, guid, &id, 1);
}

void TransportPeer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    const bool pooled = packet->pooled;
    packet->~Packet();
    if (pooled)
    {
        std::lock_guard<std::mutex> lock(m_PacketPoolMutex);
        if (m_PacketPool.size() < kMaxPooledPackets)
        {
            m_PacketPool.push_back(packet);
            return;
        }
    }
    KORVA_FREE(kMemNetwork, packet);
}

void TransportPeer::ShiftTimestamp(Packet* packet)
{
    uint64_t stamp = 0;
    for (int i = 0; i < 8; ++i)
        stamp = stamp << 8 | packet->data[1 + i];
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        const RemoteSystem* remote = FindRemoteSystem(packet->systemAddress);
        if (remote == nullptr || !remote->hasClockDifferential)
            return;
        const int64_t local = static_cast<int64_t>(stamp) - remote->clockDifferential;
        stamp = local > 0 ? static_cast<uint64_t>(local) : 0;
    }
    for (int i = 0; i < 8; ++i)
        packet->data[1 + i] = static_cast<uint8_t>(stamp >> (56 - 8 * i));
}

void TransportPeer::NotifyPlugins(Packet* packet)
{
    const uint8_t id = packet->data[0];
    for (TransportPlugin* plugin : m_Plugins)
    {
        switch (id)
        {
        case kIDConnectionRequestAccepted:
        case kIDNewIncomingConnection:
            plugin->OnNewConnection(packet->systemAddress, packet->guid, id == kIDNewIncomingConnection);
            break;
        case kIDDisconnectionNotification:
        case kIDConnectionLost:
            plugin->OnClosedConnection(packet->systemAddress, packet->guid, id == kIDConnectionLost);
            break;
        case kIDConnectionAttemptFailed: plugin->OnFailedConnectionAttempt(packet, kFailedAttempt); break;
        case kIDAlreadyConnected: plugin->OnFailedConnectionAttempt(packet, kFailedAlreadyConnected); break;
        case kIDNoFreeIncomingConnections: plugin->OnFailedConnectionAttempt(packet, kFailedNoFreeIncomingConnections); break;
        case kIDPublicKeyMismatch: plugin->OnFailedConnectionAttempt(packet, kFailedPublicKeyMismatch); break;
        case kIDConnectionBanned: plugin->OnFailedConnectionAttempt(packet, kFailedBanned); break;
        case kIDInvalidPassword: plugin->OnFailedConnectionAttempt(packet, kFailedInvalidPassword); break;
        case 24: plugin->OnFailedConnectionAttempt(packet, kFailedIncompatibleProtocol); break;
        case 25: plugin->OnFailedConnectionAttempt(packet, kFailedRecentlyConnected); break;
        default: break;
        }
    }
}

Packet* TransportPeer::ReceiveIgnoreRPC()
{
    if (!IsActive())
        return nullptr;
    for (TransportPlugin* plugin : m_Plugins)
        plugin->Update(this);
    for (;;)
    {
        Packet* packet = nullptr;
        if (m_IncomingCount.load(std::memory_order_acquire) == 0 && (!TryUpdateInline(true) || m_IncomingCount.load(std::memory_order_acquire) == 0))
            return nullptr;
        bool releaseHold = false;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (m_Incoming.empty())
                return nullptr;
            packet = m_Incoming.front();
            m_Incoming.pop_front();
            CountIncoming(packet, false);
            m_IncomingCount.store(m_Incoming.size(), std::memory_order_release);
            // A held connection is let go by the next pass: once the queue has drained far
            // enough, that pass comes at once rather than at the thread's next tick.
            releaseHold = m_HoldingCount.load(std::memory_order_acquire) > 0
                && (IncomingBytesFrom(packet->systemAddress) <= kHoldIncomingBytesPerSender / 2 || m_IncomingBytes <= kHoldIncomingBytes / 2);
        }
        if (releaseHold)
            WakeUpdateThread();
        if (packet->length >= 9 && packet->data[0] == kIDTimestamp)
            ShiftTimestamp(packet);
        // A reply no call waits for any more.
        if (packet->data[0] == kIDRPCReply)
        {
            DeallocatePacket(packet);
            continue;
        }
        NotifyPlugins(packet);
        PluginReceiveResult result = kPluginContinue;
        for (size_t i = 0; i < m_Plugins.size() && result == kPluginContinue; ++i)
            result = m_Plugins[i]->OnReceive(this, packet);
        if (result == kPluginReleasePacket)
            DeallocatePacket(packet);
        if (result != kPluginContinue)
            continue;
        return packet;
    }
}

Packet* TransportPeer::Receive()
{
    for (;;)
    {
        Packet* packet = ReceiveIgnoreRPC();
        if (packet == nullptr)
            return nullptr;
        const bool isRPC = packet->data[0] == kIDRPC || (packet->length >= 10 && packet->data[0] == kIDTimestamp && packet->data[9] == kIDRPC);
        if (!isRPC)
            return packet;
        HandleRPCPacket(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length), packet->systemAddress);
        DeallocatePacket(packet);
    }
}

bool TransportPeer::Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned sendAttempts, unsigned attemptIntervalMilliseconds, uint32_t timeoutMilliseconds)
{
    if (!IsActive())
        return false;
    SystemAddress address;
    if (!ResolveHost(host, port, address))
    {
        ErrorString(Format("Transport: cannot resolve the host \"%s\" to connect to", host != nullptr ? host : ""));
        return false;
    }
    if (passwordLength < 0 || passwordLength > 255 || (passwordLength > 0 && password == nullptr))
    {
        ErrorString("Transport: a connection password is 0 to 255 bytes");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (FindRemoteSystem(address) != nullptr)
            return false;
        for (const ConnectAttempt* attempt : m_ConnectAttempts)
            if (attempt->address == address)
                return false;
        ConnectAttempt* attempt = KORVA_NEW(ConnectAttempt, kMemNetwork)();
        attempt->address = address;
        attempt->nonce = HandshakeCookies::NewSessionToken();
        attempt->password.assign(password != nullptr ? password : "", static_cast<size_t>(passwordLength));
        attempt->attempts = sendAttempts > 0 ? sendAttempts : 1;
        attempt->interval = attemptIntervalMilliseconds;
        attempt->timeout = timeoutMilliseconds;
        attempt->nextAttemptTime = Now();
        m_ConnectAttempts.push_back(attempt);
    }
    WakeUpdateThread();
    return true;
}

void TransportPeer::CloseConnection(const SystemAddress& target, bool sendNotification, uint8_t orderingChannel, PacketPriority notificationPriority)
{
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        RemoteSystem* remote = FindRemoteSystem(target);
        if (remote == nullptr)
            return;
        if (!sendNotification)
        {
            remote->state = RemoteSystem::kRemove;
            return;
        }
        const uint8_t notification = kIDDisconnectionNotification;
        remote->layer.Send(&notification, 1, notificationPriority, kReliableOrdered, orderingChannel % kNumberOfOrderingChannels);
        remote->state = RemoteSystem::kClosing;
        remote->closeDeadline = Now() + kClosingLinger;
    }
    WakeUpdateThread();
}

bool TransportPeer::IsConnected(const SystemAddress& address, bool includeInProgress, bool includeDisconnecting) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    if (remote != nullptr && remote->state == RemoteSystem::kPending)
        return includeInProgress;
    if (remote != nullptr)
        return remote->state == RemoteSystem::kConnected || includeDisconnecting;
    if (includeInProgress)
        for (const ConnectAttempt* attempt : m_ConnectAttempts)
            if (attempt->address == address)
                return true;
    return false;
}

size_t TransportPeer::HeldQueueBound() const
{
    size_t holding = 0;
    for (const RemoteSystem* other : m_RemoteSystems)
        holding += other->state == RemoteSystem::kConnected && other->layer.IsHeldByPeer() ? 1 : 0;
    return std::max(kMinHeldQueueBytes, kHeldQueuesBudget / std::max<size_t>(holding, 1));
}

bool TransportPeer::SendToRemote(RemoteSystem& remote, const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, uint64_t now, size_t& heldBound)
{
    if (remote.state != RemoteSystem::kConnected)
        return true;
    // The send's checks were made before: only a full queue refuses it. The connection stays;
    // the caller hears of it, and the log once until a send is taken again. The layer itself
    // bounds the queue at kMaxQueuedBytes; a held connection shares a smaller budget.
    const bool held = remote.layer.IsHeldByPeer();
    size_t bound = ReliabilityLayer::kMaxQueuedBytes;
    if (held)
    {
        if (heldBound == 0)
            heldBound = HeldQueueBound();
        bound = heldBound;
    }
    if ((!held || remote.layer.GetQueuedBytes() + length <= bound) && remote.layer.Send(bytes, length, priority, reliability, channel))
    {
        remote.sendRefused = false;
        return true;
    }
    if (!remote.sendRefused)
        LogPeerLine(remote.address, kLogSendRefused, now, "refused a send of %zu bytes to %s: %zu bytes wait to go to it already, of at most %zu%s", length, remote.address.ToString().c_str(),
            remote.layer.GetQueuedBytes(), bound, held ? " while it holds our messages back" : "");
    remote.sendRefused = true;
    return false;
}

bool TransportPeer::SendNow(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, const SystemAddress& target, bool broadcast)
{
    const uint64_t now = Now();
    bool taken = true;
    // Holds change only as datagrams are read, under this lock: the held connections' bound
    // is counted once per send, when a held connection first needs it.
    size_t heldBound = 0;
    auto sendTo = [&](RemoteSystem& remote) {
        if (!SendToRemote(remote, bytes, length, priority, reliability, channel, now, heldBound))
        {
            taken = false;
            return;
        }
        // Nothing in flight: out at once, for the least latency. Behind data in flight the
        // message waits for the next pass and goes out joined with the others sent meanwhile:
        // the pass that reads the next acknowledgement, or the update thread's next tick. Waking
        // the thread here would have it take the lock the rest of a burst of sends waits for.
        if (remote.state != RemoteSystem::kConnected || remote.layer.HasDataInFlight())
            return;
        DeliveryContext context = { this, &remote, now };
        remote.layer.Update(now, &TransportPeer::SendDatagram, &context);
    };
    if (!broadcast)
    {
        if (RemoteSystem* remote = FindRemoteSystem(target))
            sendTo(*remote);
    }
    else
    {
        for (RemoteSystem* remote : m_RemoteSystems)
            if (remote->address != target)
                sendTo(*remote);
    }
    return taken;
}

bool TransportPeer::SendBytes(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, const SystemAddress& target, bool broadcast)
{
    if (!IsActive() || bytes == nullptr || length == 0)
        return false;
    if (!ReliabilityLayer::IsValidSend(length, priority, reliability, channel))
        return false;
    if (!broadcast && target == kUnassignedSystemAddress)
        return false;
    // Straight into the connection, no copy, no hand-off: at once while the update thread is
    // not in a pass, else once its pass is done. Only so can the caller learn whether the
    // connection took the message.
    std::lock_guard<std::mutex> state(m_StateMutex);
    if (!IsActive())
        return false;
    return SendNow(bytes, length, priority, reliability, channel, target, broadcast);
}

bool TransportPeer::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (length <= 0)
        return false;
    return SendBytes(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), priority, reliability, orderingChannel, target, broadcast);
}

bool TransportPeer::Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (stream == nullptr)
        return false;
    return Send(reinterpret_cast<const char*>(stream->GetData()), static_cast<int>(stream->GetNumberOfBytesUsed()), priority, reliability, orderingChannel, target, broadcast);
}

bool TransportPeer::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections)
{
    SystemAddress address;
    if (!IsActive() || !ResolveHost(host, port, address))
        return false;
    BitStream ping;
    BeginOffline(ping, kOfflinePing);
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        const uint64_t now = Now();
        if (m_PendingPings.size() >= kMaxPendingPings)
            return false;
        m_PendingPings[AddressKey(address)] = now + kPendingPingLifetime;
        ping.WriteUInt64(now);
        ping.WriteUInt8(onlyReplyOnAcceptingConnections ? 1 : 0);
        const uint8_t padding[kPingPadding] = {};
        ping.WriteBytes(padding, sizeof(padding));
        SendOffline(address, ping);
    }
    return true;
}

int TransportPeer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    return remote != nullptr ? remote->lastPing : -1;
}

int TransportPeer::GetAveragePing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    if (remote == nullptr || remote->pingCount == 0)
        return -1;
    return static_cast<int>(remote->pingTotal / remote->pingCount);
}

int TransportPeer::GetLowestPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    return remote != nullptr ? remote->lowestPing : -1;
}

SystemAddress TransportPeer::GetInternalID(const SystemAddress& address) const
{
    if (address == kUnassignedSystemAddress)
        return IsActive() ? m_BoundAddress : kUnassignedSystemAddress;
    return GetExternalID(address);
}

SystemAddress TransportPeer::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (target == kUnassignedSystemAddress)
    {
        for (const RemoteSystem* remote : m_RemoteSystems)
            if (remote->externalID != kUnassignedSystemAddress)
                return remote->externalID;
        return IsActive() ? m_BoundAddress : kUnassignedSystemAddress;
    }
    const RemoteSystem* remote = FindRemoteSystem(target);
    return remote != nullptr ? remote->externalID : kUnassignedSystemAddress;
}

PeerGUID TransportPeer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    if (address == kUnassignedSystemAddress)
        return m_GUID;
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    return remote != nullptr ? remote->guid : kUnassignedPeerGUID;
}

SystemAddress TransportPeer::GetSystemAddressFromGuid(const PeerGUID& guid) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    for (const RemoteSystem* remote : m_RemoteSystems)
        if (remote->guid == guid && remote->state != RemoteSystem::kRemove && remote->state != RemoteSystem::kPending)
            return remote->address;
    return kUnassignedSystemAddress;
}

void TransportPeer::SetIncomingPassword(const char* password, int length)
{
    // A connection request carries at most 255 bytes: a longer password could never match.
    if (password != nullptr && length > 255)
    {
        ErrorString("Transport: an incoming password is at most 255 bytes; the password was not changed");
        return;
    }
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (password == nullptr || length <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(password, static_cast<size_t>(length));
}

void TransportPeer::GetIncomingPassword(char* password, int* length) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (length == nullptr)
        return;
    const int copied = std::min(*length, static_cast<int>(m_IncomingPassword.size()));
    if (password != nullptr && copied > 0)
        memcpy(password, m_IncomingPassword.data(), static_cast<size_t>(copied));
    *length = copied > 0 ? copied : 0;
}

std::string TransportPeer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_IncomingPassword;
}

uint16_t TransportPeer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    uint16_t count = 0;
    for (const RemoteSystem* remote : m_RemoteSystems)
        count += remote->state == RemoteSystem::kConnected ? 1 : 0;
    return count;
}

bool TransportPeer::GetConnectionList(std::vector<SystemAddress>& addresses) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    addresses.clear();
    for (const RemoteSystem* remote : m_RemoteSystems)
        if (remote->state == RemoteSystem::kConnected)
            addresses.push_back(remote->address);
    return true;
}

void TransportPeer::SetTimeoutTime(uint32_t milliseconds, const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (target == kUnassignedSystemAddress)
    {
        m_DefaultTimeout = milliseconds;
        for (RemoteSystem* remote : m_RemoteSystems)
            remote->timeout = milliseconds;
        return;
    }
    if (RemoteSystem* remote = FindRemoteSystem(target))
        remote->timeout = milliseconds;
}

void TransportPeer::ApplyNetworkSimulator(double maxSendBytesPerSecond, uint16_t minExtraPing, uint16_t extraPingVariance)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Simulator->Apply(maxSendBytesPerSecond, minExtraPing, extraPingVariance);
}

void TransportPeer::SetSimulatedLossAndReordering(float lossFraction, float reorderFraction, uint32_t seed)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Simulator->SetLossAndReordering(lossFraction, reorderFraction);
    m_Simulator->SetSeed(seed);
}

bool TransportPeer::IsNetworkSimulatorActive() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_Simulator->IsActive();
}

bool TransportPeer::GetStatistics(const SystemAddress& address, TransportStatistics& statistics) const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    const RemoteSystem* remote = FindRemoteSystem(address);
    if (remote == nullptr)
        return false;
    statistics = remote->layer.GetStatistics();
    return true;
}

void TransportPeer::AttachPlugin(TransportPlugin* plugin)
{
    if (plugin == nullptr)
        return;
    for (const TransportPlugin* attached : m_Plugins)
        if (attached == plugin)
            return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void TransportPeer::DetachPlugin(TransportPlugin* plugin)
{
    for (size_t i = 0; i < m_Plugins.size(); ++i)
    {
        if (m_Plugins[i] != plugin)
            continue;
        m_Plugins.erase(m_Plugins.begin() + static_cast<std::ptrdiff_t>(i));
        plugin->OnDetach(this);
        return;
    }
}
} // namespace UDPTransport
