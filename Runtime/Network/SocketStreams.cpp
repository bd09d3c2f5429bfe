// The three socket streams. A buffered stream's Send and Recv only touch its rings; its Poll (or
// the threaded stream's reader and writer) moves the bytes between the rings and the socket.
#include "Runtime/Network/SocketStreams.h"

#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// Limits a single wait of the stream threads for the socket or for receive space, so that they
// look at the connected flag again after about 10 ms. The writer's wait for data to send has no
// such limit.
const int kStreamThreadWaitMilliseconds = 10;
}

SocketStream::SocketStream(int descriptor, bool block) : Socket(descriptor), m_IsBlocking(block)
{
    if (!SetBlocking(block))
    {
        ErrorString("Unable to set blocking mode for socket stream, shutting down socket!");
        Shutdown();
    }
}

int SocketStream::Send(const void* data, uint32_t length)
{
    if (length == 0)
        return 0;
    const int result = Socket::Send(data, length);
    // The qualified call asks about the socket's own error; the virtual one is overridden in
    // buffered streams to answer from the connection state.
    if (result < 0 && !Socket::WouldBlockError())
        OnSocketError();
    return result;
}

int SocketStream::Recv(void* buffer, uint32_t length)
{
    if (length == 0)
        return 0;
    const int result = Socket::Recv(buffer, length);
    // A receive of 0 bytes means the peer closed its side. That is why a zero-length request
    // returns early above: its 0 would look like a close.
    if (result == 0 || (result < 0 && !Socket::WouldBlockError()))
        OnSocketError();
    return result;
}

bool SocketStream::ShutdownSocket()
{
    // The exchange lets exactly one caller through, since the owner and both stream threads can
    // get here. Later callers get true without a second shutdown call.
    if (!m_IsConnected.exchange(false, std::memory_order_acq_rel))
        return true;
    return !CheckError(shutdown(m_SocketHandle, SHUT_RDWR), "failed to shutdown stream", ENOTCONN);
}

bool SocketStream::Shutdown()
{
    return ShutdownSocket();
}

bool SocketStream::SendAll(const void* data, uint32_t length)
{
    const uint64_t deadline = GetMonotonicTimeNS() + (uint64_t)m_SendStallMilliseconds * 1000000ull;
    if (SendAllBefore(data, length, deadline))
        return true;
    // SendAllBefore also fails on a socket error or when Poll gives up. Only a passed deadline on
    // a stream that is still connected closes it here.
    if (IsConnected() && GetMonotonicTimeNS() >= deadline)
    {
        ErrorString(Format("Socket stream: the peer did not take the data within %d ms; closing the connection", m_SendStallMilliseconds));
        Shutdown();
    }
    return false;
}

bool SocketStream::SendAllBefore(const void* data, uint32_t length, uint64_t deadlineNS)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0)
    {
        int sent = Send(bytes, length);
        // A buffered stream takes 0 bytes when its ring is full. Sending 100 bytes through an
        // empty 64-byte ring takes 64 first, then the other 36 wait in Poll for space. If the peer
        // is gone but received bytes are pending, WouldBlockError stays true and Poll's false ends
        // the loop.
        while (sent < 1 && WouldBlockError())
        {
            // The time counts from the start of the whole send: progress now and then does not
            // buy a slow peer more of it.
            if (GetMonotonicTimeNS() >= deadlineNS)
                return false;
            if (!Poll(1))
                return false;
            sent = Send(bytes, length);
        }
        if (sent < 1)
            return false;
        bytes += sent;
        length -= (uint32_t)sent;
    }
    return true;
}

bool SocketStream::RecvAll(void* buffer, uint32_t length)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    while (length > 0)
    {
        int received = Recv(bytes, length);
        // Unlike in the send loop, 0 is not retried: it means the end of the stream. There is no
        // deadline either, and on failure the buffer may already hold part of the data.
        while (received < 0 && WouldBlockError())
        {
            if (!Poll(1))
                return false;
            received = Recv(bytes, length);
        }
        if (received < 1)
            return false;
        bytes += received;
        length -= (uint32_t)received;
    }
    return true;
}

BufferedSocketStream::BufferedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize, bool block)
    : SocketStream(descriptor, block)
    , m_SendBuffer(kMemNetwork, sendBufferMaxSize)
    , m_RecvBuffer(kMemNetwork, recvBufferMaxSize)
{
}

int BufferedSocketStream::Send(const void* data, uint32_t length)
{
    if (!IsSocketConnected())
        return -1;
    uint32_t amount = length;
    void* target = m_SendBuffer.WritePtr(&amount);
    if (amount == 0)
        return 0;
    memcpy(target, data, amount);
    // Must follow the copy: the update publishes the bytes and may wake the writer thread, which
    // would otherwise send memory not yet filled.
    m_SendBuffer.WritePtrUpdate(amount);
    return (int)amount;
}

int BufferedSocketStream::Recv(void* buffer, uint32_t length)
{
    const bool pending = m_IsArtificiallyConnected.load(std::memory_order_acquire);
    if (!IsSocketConnected() && !pending)
        return 0;
    uint32_t amount = length;
    const void* source = m_RecvBuffer.ReadPtr(&amount);
    if (amount > 0)
    {
        memcpy(buffer, source, amount);
        m_RecvBuffer.ReadPtrUpdate(amount);
        return (int)amount;
    }
    // An empty ring means "nothing yet" (-1) while the socket is open, but the end once only
    // pending bytes were left. With 5 pending bytes, a large enough Recv returns 5 and the next
    // one returns 0.
    if (!pending)
        return -1;
    Shutdown();
    return 0;
}

bool BufferedSocketStream::IsConnected() const
{
    if (m_IsArtificiallyConnected.load(std::memory_order_acquire) && !m_RecvBuffer.IsEmpty())
        return true;
    return IsSocketConnected();
}

bool BufferedSocketStream::Shutdown()
{
    // The connected flag falls before the rings are released, so a woken thread finds the stream
    // closed and leaves its loop.
    const bool result = ShutdownSocket();
    m_IsArtificiallyConnected.store(false, std::memory_order_release);
    m_SendBuffer.ReleaseBlockedThreads();
    m_RecvBuffer.ReleaseBlockedThreads();
    return result;
}

bool BufferedSocketStream::CanSendNonblocking(uint32_t length)
{
    return m_SendBuffer.GetFreeSize() >= length;
}

void BufferedSocketStream::OnSocketError()
{
    // Unread bytes keep the stream connected for Recv until they are drained; with an empty ring
    // it ends at once. The rings are not released here, only in Shutdown.
    m_IsArtificiallyConnected.store(!m_RecvBuffer.IsEmpty(), std::memory_order_release);
    ShutdownSocket();
}

bool BufferedSocketStream::FillRecvbuffer()
{
    if (m_RecvBuffer.IsFull())
    {
        if (!m_IsBlocking)
            return false;
        m_RecvBuffer.BlockUntilFree();
    }
    uint32_t amount = m_RecvBuffer.GetMaximumSize();
    void* target = m_RecvBuffer.WritePtr(&amount);
    // Still possible after the blocking wait, because a released ring ends that wait even when it
    // is full.
    if (amount == 0)
        return false;
    const int received = Socket::Recv(target, amount);
    if (received == 0 || (received < 0 && !Socket::WouldBlockError()))
        OnSocketError();
    if (received < 1)
        return false;
    m_RecvBuffer.WritePtrUpdate((uint32_t)received);
    return true;
}

bool BufferedSocketStream::FlushSendbuffer()
{
    if (m_SendBuffer.IsEmpty())
    {
        if (!m_IsBlocking)
            return false;
        m_SendBuffer.BlockUntilAvailable();
    }
    uint32_t amount = m_SendBuffer.GetMaximumSize();
    const void* source = m_SendBuffer.ReadPtr(&amount);
    if (amount == 0)
        return false;
    const int sent = Socket::Send(source, amount);
    if (sent < 0 && !Socket::WouldBlockError())
        OnSocketError();
    if (sent < 0)
        return false;
    // Consumes only what the socket took: if 40 of 64 bytes went out, the other 24 stay at the
    // front for the next flush.
    m_SendBuffer.ReadPtrUpdate((uint32_t)sent);
    return true;
}

bool BufferedSocketStream::Poll(uint64_t milliseconds)
{
    if (!IsSocketConnected())
        return false;
    // Two polls at once could read the same front of the send ring and send those bytes twice.
    Mutex::AutoLock lock(m_PollMutex);
    const uint64_t start = GetMonotonicTimeNS();
    do
    {
        const bool flushed = FlushSendbuffer();
        const bool filled = FillRecvbuffer();
        // The time is an upper limit, not a wait: the loop ends as soon as neither direction moved
        // bytes. At least one pass runs, even for 0 milliseconds.
        if (!IsSocketConnected() || (!flushed && !filled))
            break;
    } while (GetMonotonicTimeNS() - start < milliseconds * 1000000ull);
    return IsSocketConnected();
}

ThreadedSocketStream::ThreadedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize)
    : BufferedSocketStream(descriptor, sendBufferMaxSize, recvBufferMaxSize, false)
{
    m_Reader.SetName("KorvaSocketReader");
    m_Writer.SetName("KorvaSocketWriter");
    // Started last, because the loops use the rings and flags at once through the pointer passed
    // here.
    m_Reader.Run(ReaderLoop, this);
    m_Writer.Run(WriterLoop, this);
}

ThreadedSocketStream::~ThreadedSocketStream()
{
    // Both loops run on members of this object, so they must end before it goes. Shutdown clears
    // the flag they test and wakes the writer from its unlimited wait; only then can the joins
    // return.
    BufferedSocketStream::Shutdown();
    m_Reader.WaitForExit(true);
    m_Writer.WaitForExit(true);
}

bool ThreadedSocketStream::Poll(uint64_t milliseconds)
{
    // The socket's state, not the pending one: a sender waiting on a stream whose peer is gone
    // must give up, while received bytes are still handed out without polling.
    if (!IsSocketConnected())
        return false;
    // The cap keeps the value within int, where a negative number would make BlockUntilFree wait
    // without limit.
    const int wait = (int)std::min<uint64_t>(milliseconds, 1000);
    // A full send ring goes first. With send space free and received bytes waiting, the call
    // returns without blocking.
    if (m_SendBuffer.IsFull())
        m_SendBuffer.BlockUntilFree(wait);
    else if (m_RecvBuffer.IsEmpty())
        m_RecvBuffer.BlockUntilAvailableFor(wait);
    return IsSocketConnected();
}

void* ThreadedSocketStream::ReaderLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->IsSocketConnected())
    {
        // A full ring waits for the owner to read; the socket keeps the rest meanwhile.
        if (stream->m_RecvBuffer.IsFull())
        {
            stream->m_RecvBuffer.BlockUntilFree(kStreamThreadWaitMilliseconds);
            continue;
        }
        // Waiting for the socket first keeps the loop from spinning on a non-blocking descriptor.
        // The fill's result can be ignored, as an error clears the flag the loop tests.
        if (stream->WaitForAvailableRecvData(kStreamThreadWaitMilliseconds))
            stream->FillRecvbuffer();
    }
    return nullptr;
}

void* ThreadedSocketStream::WriterLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->IsSocketConnected())
    {
        // Also returns on release with nothing to send; the emptiness check below then leads back
        // to the loop condition.
        stream->m_SendBuffer.BlockUntilAvailable();
        // Most sends go through at once; only a would-block send waits for the socket.
        if (stream->m_SendBuffer.IsEmpty() || stream->FlushSendbuffer())
            continue;
        if (stream->WaitForAvailableSendBuffer(kStreamThreadWaitMilliseconds))
            stream->FlushSendbuffer();
    }
    return nullptr;
}
