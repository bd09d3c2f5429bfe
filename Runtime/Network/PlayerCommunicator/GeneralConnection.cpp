// The message layer: connections by guid, framing, dispatch to handlers, and the announcement
// text that players send and listeners parse. Peers are untrusted: a received header is checked
// before anything waits for or allocates its payload.
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/SocketStreams.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

// Parse compares the version in an announcement with this value. A different one does not fail the
// parse; it only leaves m_VersionMatches false.
int GeneralConnection::ms_Version = 1048832;

namespace
{
// Poll hands out messages for at most this long per call.
const uint64_t kPollBudgetNS = 20000000ull;
const double kWaitForFinishSleepSeconds = 0.05;
// The quit's drain gives up on peers that take nothing for this long.
const uint64_t kWaitForFinishLimitNS = 10000000000ull;
// WaitForFinish prints on passes 0, 61, 122 and so on. At 0.05 s of sleep a pass that is about
// 3.05 s between lines, plus the time Poll takes.
const int kWaitForFinishPrintEvery = 61;

// Counts one send for as long as the scope lives, so the counter comes down again on every way out
// of the sending function. It is not copyable, since a copy would take one away twice.
class SendScope
{
public:
    explicit SendScope(std::atomic<int>& counter) : m_Counter(counter) { m_Counter.fetch_add(1, std::memory_order_acq_rel); }
    ~SendScope() { m_Counter.fetch_sub(1, std::memory_order_acq_rel); }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

private:
    std::atomic<int>& m_Counter;
};

// Frames and log entries go only where they fit at once: a peer that cannot keep up loses them
// rather than holding up the thread that logs or ends a frame.
bool IsDroppable(uint16_t id)
{
    return id == GeneralConnection::kProfileDataMessage || id == GeneralConnection::kLogMessage || id == GeneralConnection::kCleanLogMessage;
}
}

void GeneralConnection::NetworkMessage::InitializeMessage()
{
    bytes[0] = (uint8_t)(kMagic & 0xFF);
    bytes[1] = (uint8_t)(kMagic >> 8);
}

void GeneralConnection::NetworkMessage::SetID(uint16_t id)
{
    bytes[2] = (uint8_t)(id & 0xFF);
    bytes[3] = (uint8_t)(id >> 8);
}

// The lowest byte goes first whatever the machine's own byte order. A size of 70000 (0x11170)
// becomes the bytes 70 11 01 00 in hex, and GetDataSize puts them together the same way.
void GeneralConnection::NetworkMessage::SetDataSize(uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (uint8_t)(size >> (8 * i));
}

uint32_t GeneralConnection::NetworkMessage::GetDataSize() const
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t)bytes[4] | ((uint32_t)bytes[5] << 8) | ((uint32_t)bytes[6] << 16) | ((uint32_t)bytes[7] << 24);
}

// Resets the numbers and flags only. m_IP and m_Identifier keep their earlier text, so a caller of
// Parse goes by its return value.
void GeneralConnection::MulticastInfo::Clear()
{
    m_Port = m_Flags = m_Guid = m_EditorGuid = 0;
    m_VersionMatches = m_IsLocalHost = false;
}

// Reads into locals first and writes the members only when all eight fields matched. Null text
// counts as no fields. %s stops at white space, so an identifier with a space in it fails at the
// [Debug] label and the whole text is refused.
bool GeneralConnection::MulticastInfo::Parse(const char* text, const sockaddr_in* source)
{
    char ip[kIPTextSize] = {};
    char identifier[512] = {};
    unsigned long port = 0, flags = 0, guid = 0, editorGuid = 0;
    int version = 0, debug = 0;
    // Widths keep every field inside its buffer; a longer field breaks the match.
    const int fields = text == nullptr ? 0 : sscanf(text, "[IP] %15s [Port] %lu [Flags] %lu [Guid] %lu [EditorId] %lu [Version] %d [Id] %511s [Debug] %d",
        ip, &port, &flags, &guid, &editorGuid, &version, identifier, &debug);
    if (fields != 8)
    {
        Clear();
        return false;
    }
    // The address in the text is only what the sender claims. When the caller passes the socket
    // address, that one is used instead.
    m_IP = source != nullptr ? InAddrToIP(reinterpret_cast<const sockaddr*>(source)) : std::string(ip);
    m_Port = (uint32_t)port;
    m_Flags = (uint32_t)flags;
    m_Guid = (uint32_t)guid;
    m_EditorGuid = (uint32_t)editorGuid;
    m_Identifier = identifier;
    m_VersionMatches = version == GeneralConnection::ms_Version;
    // Needs m_IP, so it comes after the address has been chosen.
    SetLocalhostFlag();
    return true;
}

void GeneralConnection::MulticastInfo::SetLocalhostFlag()
{
    m_IsLocalHost = m_IP == "0.0.0.0" || m_IP == "127.0.0.1" || m_IP == GeneralConnection::GetFirstLocalIP();
}

// The size of the receive buffer is also the limit for one payload: ReceiveMessage closes a
// connection that announces more than its ring holds.
GeneralConnection::Connection::Connection(uint32_t guid, int descriptor) : m_Guid(guid)
{
    m_Stream = KORVA_NEW(ThreadedSocketStream, kMemNetwork)(descriptor, kMaxBufferSize, kMaxBufferSize);
}

GeneralConnection::Connection::~Connection()
{
    // Must come before the stream is deleted: a pending payload may point into the stream's
    // receive ring, and releasing it updates that ring. A payload held as a copy is freed here.
    ReleaseReceivedMessage();
    KORVA_DELETE(m_Stream, kMemNetwork);
}

// Header and payload go out under one hold of m_SendMutex, so messages from several threads never
// mix on the wire. Droppable messages leave at once when the mutex is taken or the room is short;
// the others wait for the mutex and then send until deadlineNS.
void GeneralConnection::Connection::SendMessage(const NetworkMessage& header, const void* payload, uint64_t deadlineNS)
{
    const uint16_t id = header.GetID();
    const bool droppable = IsDroppable(id);
    // A droppable message does not even wait for another thread's send to this peer.
    if (droppable)
    {
        if (!m_SendMutex.TryLock())
        {
            NoteDropped(id);
            return;
        }
    }
    else
        m_SendMutex.Lock();

    const uint32_t size = header.GetDataSize();
    if (!m_Stream->IsSocketConnected())
    {
        m_SendMutex.Unlock();
        return;
    }
    // Asks for room for header and payload together, so that a droppable message goes whole or not
    // at all. A header without its payload would make the peer read the next message as the
    // missing bytes.
    if (droppable && !m_Stream->CanSendNonblocking(size + NetworkMessage::kHeaderSize))
    {
        m_SendMutex.Unlock();
        NoteDropped(id);
        return;
    }
    if (m_Stream->SendAllBefore(header.bytes, NetworkMessage::kHeaderSize, deadlineNS) && m_Stream->SendAllBefore(payload, size, deadlineNS))
    {
        m_SendMutex.Unlock();
        if (droppable && id != kProfileDataMessage)
        {
            // The first log message that gets through reports the drops and sets the count back to
            // zero in one step, so a drop on another thread falls into this report or the next,
            // never into both. Profile frames are left out because NoteDropped does not count
            // them.
            const uint32_t dropped = m_DroppedLogMessages.exchange(0, std::memory_order_acq_rel);
            if (dropped != 0)
                WarningString(Format("Player connection: %u log messages to peer %u were dropped while it could not keep up", dropped, m_Guid));
        }
        return;
    }
    // Part of the message may already be on its way, and the framing cannot be picked up again
    // after that, so the connection has to end. The state is read before Shutdown to tell a slow
    // peer, which is reported, from one that had already gone.
    const bool stillConnected = m_Stream->IsSocketConnected();
    if (stillConnected)
        m_Stream->Shutdown();
    m_SendMutex.Unlock();
    if (stillConnected)
        ErrorString(Format("Player connection: peer %u did not take message %u of %u bytes in time; closing the connection", m_Guid, (unsigned)id, size));
}

// A lost profile frame is warned about each time. Of lost log messages only the first since the
// last report is: with five drops in a row, fetch_add returns 0 once, giving one warning here, and
// SendMessage later names all 5.
void GeneralConnection::Connection::NoteDropped(uint16_t id)
{
    if (id == kProfileDataMessage)
        WarningString("Skipping profile frame. Reciever can not keep up with the amount of data sent");
    else if (m_DroppedLogMessages.fetch_add(1, std::memory_order_acq_rel) == 0)
        WarningString(Format("Player connection: peer %u cannot keep up; log messages to it are dropped until it takes them again", m_Guid));
}

// A peer is behind while more than half of its send ring is waiting: with a ring of 1000 bytes,
// 500 is fine and 501 starts the clock. The first call that sees this only notes the time, and any
// call that finds half or less starts over. Zero in m_BehindSince means not behind.
bool GeneralConnection::Connection::HasStayedBehind(uint64_t now)
{
    BufferedSocketStream::NotificationRingbuffer& ring = m_Stream->SendBuffer();
    if (ring.GetAvailableSize() <= ring.GetMaximumSize() / 2)
    {
        m_BehindSince = 0;
        return false;
    }
    if (m_BehindSince == 0)
    {
        m_BehindSince = now;
        return false;
    }
    return now - m_BehindSince > kStayBehindLimitNS;
}

// Call it only after the connection has left m_Connections and its stream has been shut down. The
// first keeps new senders from being added, the second ends the waits of those still inside;
// without them this loop could spin for long.
void GeneralConnection::Connection::WaitForSenders() const
{
    // A sender finds the stream shut down and leaves at once.
    while (m_Senders.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

// Takes a message in two steps, header then payload, and returns false whenever the ring does not
// yet hold enough for the next step, so it does not wait for the peer. Only one message is out at
// a time: until ReleaseReceivedMessage is called, further calls return false and the payload
// pointer stays valid.
bool GeneralConnection::Connection::ReceiveMessage(NetworkMessage& header, const void*& payload)
{
    Mutex::AutoLock lock(m_RecvMutex);
    BufferedSocketStream::NotificationRingbuffer& ring = m_Stream->RecvBuffer();
    if (m_PendingPayload != nullptr)
        return false;
    if (!m_HasHeader)
    {
        if (ring.GetAvailableSize() < NetworkMessage::kHeaderSize)
        {
            // A closed peer's last bytes that can never make a header end the connection.
            if (!m_Stream->IsSocketConnected())
                m_Stream->Shutdown();
            return false;
        }
        if (!m_Stream->RecvAll(m_PendingMessage.bytes, NetworkMessage::kHeaderSize))
            return false;
        if (!m_PendingMessage.CheckMessageValidity())
        {
            ErrorString(Format("Player connection: the message from peer %u does not begin with the message magic (0x%04X); closing the connection", m_Guid, m_PendingMessage.GetMagic()));
            m_Stream->Shutdown();
            return false;
        }
        // The whole payload must fit the receive buffer, or it would never arrive.
        if (m_PendingMessage.GetDataSize() > ring.GetMaximumSize())
        {
            ErrorString(Format("Player connection: the message from peer %u announces %u payload bytes, more than the %u its buffer holds; closing the connection", m_Guid, m_PendingMessage.GetDataSize(), ring.GetMaximumSize()));
            m_Stream->Shutdown();
            return false;
        }
        // The header has now left the ring. Later calls skip straight to the payload, however many
        // it takes until all of it has arrived.
        m_HasHeader = true;
    }

    const uint32_t size = m_PendingMessage.GetDataSize();
    if (ring.GetAvailableSize() < size)
    {
        if (!m_Stream->IsSocketConnected())
            m_Stream->Shutdown();
        return false;
    }
    m_HasHeader = false;

    // ReadPtr lowers the count to what lies in one piece. If a payload of 100 bytes has 60 before
    // the end of the ring, contiguous comes back as 60 and the copy below is made.
    uint32_t contiguous = size;
    const void* inPlace = ring.ReadPtr(&contiguous);
    if (contiguous == size)
    {
        m_PendingPayload = inPlace;
        m_PayloadIsCopy = false;
    }
    else
    {
        // The payload wraps around a block's end: it is handed out as one copy.
        void* copy = KORVA_MALLOC_ALIGNED(kMemNetwork, size, 16);
        // This takes the bytes out of the ring at once. A payload handed out in place stays there
        // until it is released, which is why m_PayloadIsCopy must be remembered.
        if (!m_Stream->RecvAll(copy, size))
        {
            KORVA_FREE(kMemNetwork, copy);
            return false;
        }
        m_PendingPayload = copy;
        m_PayloadIsCopy = true;
    }
    m_PendingSize = size;
    header = m_PendingMessage;
    payload = m_PendingPayload;
    return true;
}

// Ends the life of the pointer that ReceiveMessage gave out. For a payload in place, only now does
// the ring get its space back; a copy is simply freed. With nothing pending it does nothing, so
// the destructor can call it in any state.
void GeneralConnection::Connection::ReleaseReceivedMessage()
{
    Mutex::AutoLock lock(m_RecvMutex);
    if (m_PendingPayload == nullptr)
        return;
    if (m_PayloadIsCopy)
        KORVA_FREE(kMemNetwork, const_cast<void*>(m_PendingPayload));
    else
        m_Stream->RecvBuffer().ReadPtrUpdate(m_PendingSize);
    m_PendingPayload = nullptr;
    m_PendingSize = 0;
    m_PayloadIsCopy = false;
}

// Bytes left for a closed socket do not count, as they will never be sent and WaitForFinish would
// wait for them in vain.
bool GeneralConnection::Connection::HasBytesToSend() const
{
    return !m_Stream->SendBuffer().IsEmpty() && m_Stream->IsSocketConnected();
}

bool GeneralConnection::Connection::IsConnected() const
{
    return m_Stream->IsConnected();
}

GeneralConnection::GeneralConnection()
    : m_LocalIP(GetFirstLocalIP())
    , m_LocalGuid(FirstXorshiftOutput((uint32_t)GetMonotonicTimeNS()))
    , m_Connections(ConnectionMap::allocator_type(kMemNetwork))
    , m_HandlerMap(HandlerMap::allocator_type(kMemNetwork))
    , m_ConnectionHandlers(HandlerList::allocator_type(kMemNetwork))
    , m_DisconnectionHandlers(HandlerList::allocator_type(kMemNetwork))
{
    // Guid 0 is kept free, because SendMessage takes it to mean every peer.
    if (m_LocalGuid == 0)
        m_LocalGuid = 1;
}

GeneralConnection::~GeneralConnection()
{
    // Runs the disconnection handlers for each peer still connected, so whatever those handlers
    // use must still exist when this object is destroyed.
    DisconnectAll();
}

void GeneralConnection::Initialize()
{
    NetworkInitialize();
}

void GeneralConnection::Cleanup()
{
    NetworkCleanup();
}

std::string GeneralConnection::GetFirstLocalIP()
{
    char ips[kMaxIPCount][kIPTextSize];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

// Spreads the seed over four words and returns the first result of one xorshift step on them. The
// same seed gives the same value; the products wrap at 32 bits, as unsigned arithmetic may. Seed 0
// gives x = 0, y = 1 and z = 1812433254, so the state is not all zero even then.
uint32_t GeneralConnection::FirstXorshiftOutput(uint32_t seed)
{
    const uint32_t x = seed;
    const uint32_t y = 1812433253u * x + 1;
    const uint32_t z = 1812433253u * y + 1;
    const uint32_t w = 1812433253u * z + 1;
    const uint32_t t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}

// Takes over the descriptor in either case: the new connection's stream gets it, or it is closed
// when the peer is refused.
bool GeneralConnection::RegisterConnection(uint32_t guid, int descriptor)
{
    // A peer that comes back under its guid replaces its old connection. Doing this before the
    // limit is checked frees its own place, so it can return even when kMaxConnections peers are
    // connected.
    if (m_Connections.find((int32_t)guid) != m_Connections.end())
        Disconnect(guid);
    if ((int)m_Connections.size() >= kMaxConnections)
    {
        WarningString(Format("Player connection: refused a peer, %d peers are connected already", kMaxConnections));
        Socket::Close(descriptor);
        return false;
    }
    Connection* connection = KORVA_NEW(Connection, kMemNetwork)(guid, descriptor);
    {
        // Other threads look into the map under this lock, so every change to it is made under the
        // lock. The lookups above go without it and so rely on all changes coming from the one
        // thread that registers, polls and disconnects.
        Mutex::AutoLock lock(m_ConnectionsMutex);
        m_Connections[(int32_t)guid] = connection;
        m_ConnectionCount.store((int)m_Connections.size(), std::memory_order_release);
    }
    // A handler may change the list; each runs from a copy.
    const HandlerList handlers = m_ConnectionHandlers;
    for (ConnectionHandler handler : handlers)
        handler(guid);
    return true;
}

// The handlers run first, while the peer can still be found and sent to. Then the connection
// leaves the map, its stream is shut down, its senders are waited for, and only then is it
// deleted. An unknown guid is ignored.
void GeneralConnection::Disconnect(uint32_t guid)
{
    if (m_Connections.find((int32_t)guid) == m_Connections.end())
        return;
    const HandlerList handlers = m_DisconnectionHandlers;
    for (ConnectionHandler handler : handlers)
        handler(guid);
    Connection* connection = nullptr;
    {
        Mutex::AutoLock lock(m_ConnectionsMutex);
        // Looked up again because a handler may itself have disconnected this peer; the connection
        // is then already deleted.
        ConnectionMap::iterator found = m_Connections.find((int32_t)guid);
        if (found == m_Connections.end())
            return;
        connection = found->second;
        m_Connections.erase(found);
        m_ConnectionCount.store((int)m_Connections.size(), std::memory_order_release);
    }
    // Outside the lock: destroying joins the stream's threads, which may be logging. A sender on
    // another thread may still be inside its send: the shutdown ends its wait.
    connection->GetStream().Shutdown();
    connection->WaitForSenders();
    KORVA_DELETE(connection, kMemNetwork);
}

void GeneralConnection::DisconnectAll()
{
    // The guids are copied because Disconnect erases from the map, which would invalidate the
    // iterator of a loop over it.
    dynamic_array<int32_t> guids(kMemNetwork);
    for (const ConnectionMap::value_type& entry : m_Connections)
        guids.push_back(entry.first);
    for (int32_t guid : guids)
        Disconnect((uint32_t)guid);
}

// The lock covers the lookup, not the use of the result. The pointer is good until Disconnect
// deletes the connection, so look it up again after running any handler.
GeneralConnection::Connection* GeneralConnection::GetConnection(uint32_t guid)
{
    Mutex::AutoLock lock(m_ConnectionsMutex);
    ConnectionMap::iterator found = m_Connections.find((int32_t)guid);
    return found != m_Connections.end() ? found->second : nullptr;
}

void GeneralConnection::RegisterMessageHandler(MessageID id, MessageHandler handler)
{
    if (m_HandlerMap.find(id) != m_HandlerMap.end())
        ErrorString("MessageHandler already registered");
    // There is one handler per id: a second registration logs the error and still takes the place
    // of the first.
    m_HandlerMap[id] = handler;
}

// The handler argument is not looked at; whatever is registered for the id is removed.
void GeneralConnection::UnregisterMessageHandler(MessageID id, MessageHandler)
{
    HandlerMap::iterator found = m_HandlerMap.find(id);
    if (found == m_HandlerMap.end())
    {
        ErrorString("MessageHandler not registered");
        return;
    }
    m_HandlerMap.erase(found);
}

// The new handler is also called at once for each peer already connected, so one that registers
// late misses nobody. The guids are copied first since the handler may change the map.
void GeneralConnection::RegisterConnectionHandler(ConnectionHandler handler)
{
    m_ConnectionHandlers.push_back(handler);
    dynamic_array<int32_t> guids(kMemNetwork);
    for (const ConnectionMap::value_type& entry : m_Connections)
        guids.push_back(entry.first);
    for (int32_t guid : guids)
        handler((uint32_t)guid);
}

void GeneralConnection::UnregisterConnectionHandler(ConnectionHandler handler)
{
    HandlerList::iterator found = std::find(m_ConnectionHandlers.begin(), m_ConnectionHandlers.end(), handler);
    if (found != m_ConnectionHandlers.end())
        m_ConnectionHandlers.erase(found);
}

void GeneralConnection::RegisterDisconnectionHandler(ConnectionHandler handler)
{
    m_DisconnectionHandlers.push_back(handler);
}

// Calls the handler for each connected peer as if that peer had left, so that it can let go of
// what it holds for them. The connections themselves stay open.
void GeneralConnection::UnregisterDisconnectionHandler(ConnectionHandler handler)
{
    dynamic_array<int32_t> guids(kMemNetwork);
    for (const ConnectionMap::value_type& entry : m_Connections)
        guids.push_back(entry.first);
    for (int32_t guid : guids)
        handler((uint32_t)guid);
    HandlerList::iterator found = std::find(m_DisconnectionHandlers.begin(), m_DisconnectionHandlers.end(), handler);
    if (found != m_DisconnectionHandlers.end())
        m_DisconnectionHandlers.erase(found);
}

// Sends to one peer, or to all of them when guid is 0. A guid that is not connected sends nothing
// and reports nothing.
void GeneralConnection::SendMessage(uint32_t guid, MessageID id, const void* data, uint32_t size)
{
    NetworkMessage header;
    header.InitializeMessage();
    header.SetID((uint16_t)id);
    header.SetDataSize(size);

    SendScope sending(m_SendsInProgress);
    // One deadline is shared by all targets. With a limit of 2000 ms, a first peer that takes 1500
    // ms leaves 500 ms for the rest, so a send to many does not wait the full time for each.
    const uint64_t deadline = GetMonotonicTimeNS() + (uint64_t)m_SendDeadlineMilliseconds.load(std::memory_order_relaxed) * 1000000ull;
    // The targets are taken under the lock and sent to without it, so that a peer slow to take
    // its message holds up neither other senders nor the main thread.
    Connection* targets[kMaxConnections];
    int targetCount = 0;
    {
        Mutex::AutoLock lock(m_ConnectionsMutex);
        for (ConnectionMap::iterator entry = guid != 0 ? m_Connections.find((int32_t)guid) : m_Connections.begin();
             entry != m_Connections.end() && targetCount < kMaxConnections; ++entry)
        {
            // Counted while the lock is held. Disconnect erases under the same lock, so it either
            // sees this sender and waits for it, or has already removed the connection and the
            // loop does not find it.
            entry->second->AddSender();
            targets[targetCount++] = entry->second;
            if (guid != 0)
                break;
        }
    }
    for (int i = 0; i < targetCount; ++i)
    {
        targets[i]->SendMessage(header, data, deadline);
        // Once the count is down, Disconnect on another thread may delete the connection, so it
        // must not be touched after this.
        targets[i]->RemoveSender();
    }
}

// The time budget is shared by all peers and checked between messages; a handler that is running
// is not cut short. If the first peer uses up the 20 ms, the others get no messages in this call,
// but they are still checked for being closed or behind.
void GeneralConnection::Poll()
{
    const uint64_t start = GetMonotonicTimeNS();
    const uint64_t now = GetNetworkTimeNS();
    dynamic_array<int32_t> guids(kMemNetwork);
    for (const ConnectionMap::value_type& entry : m_Connections)
        guids.push_back(entry.first);

    dynamic_array<int32_t> dead(kMemNetwork);
    for (int32_t guid : guids)
    {
        // A handler may have dropped this or another connection.
        Connection* connection = GetConnection((uint32_t)guid);
        if (connection == nullptr)
            continue;
        while (GetMonotonicTimeNS() - start < kPollBudgetNS)
        {
            NetworkMessage header;
            const void* payload = nullptr;
            if (!connection->ReceiveMessage(header, payload))
                break;
            // A message whose id has no handler is dropped silently; it is still released below so
            // that the next one can be read.
            HandlerMap::iterator handler = m_HandlerMap.find(header.GetID());
            if (handler != m_HandlerMap.end())
                handler->second(payload, header.GetDataSize(), (uint32_t)guid);
            // The handler may have disconnected this peer, which deletes the connection along with
            // the payload. The old pointer must not be used before this new lookup.
            connection = GetConnection((uint32_t)guid);
            if (connection == nullptr)
                break;
            connection->ReleaseReceivedMessage();
        }
        if (connection == nullptr)
            continue;
        if (connection->IsConnected() && connection->HasStayedBehind(now))
        {
            ErrorString(Format("Player connection: peer %u has not taken its data for %u s; closing the connection", (uint32_t)guid, (unsigned)(kStayBehindLimitNS / 1000000000ull)));
            connection->GetStream().Shutdown();
        }
        if (!connection->IsConnected())
            dead.push_back(guid);
    }
    // Done after the loop, as Disconnect runs handlers and waits for senders; that time does not
    // come out of the other peers' share of the budget.
    for (int32_t guid : dead)
        Disconnect((uint32_t)guid);
}

bool GeneralConnection::HasBytesToSend() const
{
    Mutex::AutoLock lock(m_ConnectionsMutex);
    for (const ConnectionMap::value_type& entry : m_Connections)
        if (entry.second->HasBytesToSend())
            return true;
    return false;
}

// Blocks until nothing is left to send. The limit counts from the start of the wait and is not
// extended when peers take some data. Poll runs on each pass, so message handlers are still called
// here, and peers that closed are removed.
void GeneralConnection::WaitForFinish()
{
    const uint64_t start = GetNetworkTimeNS();
    int pass = 0;
    while (HasBytesToSend())
    {
        if (GetNetworkTimeNS() - start > kWaitForFinishLimitNS)
        {
            WarningString("Player connection: the peers did not take the rest of the data within 10 s; closing without it");
            return;
        }
        if (pass % kWaitForFinishPrintEvery == 0)
            printf_console("Waiting for finish\n");
        ++pass;
        Poll();
        Thread::Sleep(kWaitForFinishSleepSeconds);
    }
}
