// TCP streams over a Socket: the plain SocketStream, the BufferedSocketStream with a growing ring
// in each direction, and the ThreadedSocketStream whose reader and writer threads move bytes
// between the socket and the rings, so that its owner only copies to and from memory.
#pragma once

#include "Runtime/Network/GrowingRingbuffer.h"
#include "Runtime/Network/RingbufferNotification.h"
#include "Runtime/Network/Sockets.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>

class SocketStream : public Socket
{
public:
    SocketStream(int descriptor, bool block);
    ~SocketStream() override = default;

    virtual int Send(const void* data, uint32_t length);
    virtual int Recv(void* buffer, uint32_t length);
    virtual bool IsBlocking() const { return m_IsBlocking; }
    virtual bool IsConnected() const { return m_IsConnected.load(std::memory_order_acquire); }
    virtual bool WouldBlockError() { return Socket::WouldBlockError(); }
    // False only when the shutdown call failed.
    virtual bool Shutdown();
    virtual bool CanSendNonblocking(uint32_t) { return true; }
    virtual bool Poll(uint64_t) { return false; }
    virtual void OnSocketError() { Shutdown(); }

    // True when every byte was taken. A send that has not taken every byte within the stall
    // time of its start shuts the stream down: a peer that stopped reading, or reads a little
    // now and then, must not hold the sender for ever.
    bool SendAll(const void* data, uint32_t length);
    // The same with the deadline given (monotonic nanoseconds), so that several pieces of one
    // message share it; false once it has passed, and the stream is left as it is.
    bool SendAllBefore(const void* data, uint32_t length, uint64_t deadlineNS);
    // True when every byte arrived; false when the peer closed first.
    bool RecvAll(void* buffer, uint32_t length);

    static const int kDefaultSendStallMilliseconds = 5000;
    void SetSendStallMilliseconds(int milliseconds) { m_SendStallMilliseconds = milliseconds; }

protected:
    // Clears the connected flag and shuts the socket down, once; false when that failed.
    bool ShutdownSocket();

    bool m_IsBlocking;
    std::atomic<bool> m_IsConnected{true};
    int m_SendStallMilliseconds = kDefaultSendStallMilliseconds;
};

class BufferedSocketStream : public SocketStream
{
public:
    typedef RingbufferTemplates::AbstractNotificationSupport<GrowingRingbuffer> NotificationRingbuffer;

    BufferedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize, bool block = false);
    ~BufferedSocketStream() override = default;

    int Send(const void* data, uint32_t length) override;
    int Recv(void* buffer, uint32_t length) override;
    bool IsBlocking() const override { return false; }
    bool IsConnected() const override;
    bool WouldBlockError() override { return IsConnected(); }
    bool Shutdown() override;
    bool CanSendNonblocking(uint32_t length) override;
    bool Poll(uint64_t milliseconds) override;
    void OnSocketError() override;

    // The socket itself is still open (a pending stream only hands out what it buffered).
    bool IsSocketConnected() const { return SocketStream::IsConnected(); }

    NotificationRingbuffer& SendBuffer() { return m_SendBuffer; }
    NotificationRingbuffer& RecvBuffer() { return m_RecvBuffer; }

protected:
    bool FillRecvbuffer();
    bool FlushSendbuffer();

    std::atomic<bool> m_IsArtificiallyConnected{false};
    NotificationRingbuffer m_SendBuffer;
    NotificationRingbuffer m_RecvBuffer;
    Mutex m_PollMutex;
};

class ThreadedSocketStream : public BufferedSocketStream
{
public:
    ThreadedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize);
    ~ThreadedSocketStream() override;

    // No I/O: waits up to the time for the writer to free send space (when the send ring is
    // full) or for the reader to bring bytes (when the receive ring is empty). False once the
    // socket is closed, also while received bytes are still pending.
    bool Poll(uint64_t milliseconds) override;

private:
    static void* ReaderLoop(void* stream);
    static void* WriterLoop(void* stream);

    Thread m_Reader;
    Thread m_Writer;
};
