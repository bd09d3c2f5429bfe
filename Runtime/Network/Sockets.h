// Socket: a thin layer over the POSIX socket calls (IPv4) with the error check that logs failures,
// and the static connect with a time-out that the player connection dials with. The multicast
// and server sockets and the socket streams are built on it.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr_in;

struct SendUserData
{
    int flags = 0;
    const sockaddr* dstAddr = nullptr;
    socklen_t dstLen = 0;
};

struct RecvUserData
{
    int flags = 0;
    sockaddr* srcAddr = nullptr;
    socklen_t srcLen = 0;
};

class Socket
{
public:
    Socket(int family, int type, int protocol);
    explicit Socket(int descriptor);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool SetBlocking(bool blocking);
    static bool SetBlocking(int descriptor, bool blocking);
    bool SetReuseAddress(bool reuse);
    bool SetIgnoreSIGPIPE(bool ignore);
    int SetSocketOption(int level, int option, const void* data, size_t length);
    int SetSocketOption(int level, int option, bool value);

    // The byte count, 0 at the end of a stream (Recv), or -1; nothing is logged, and a success
    // leaves errno at 0.
    int Send(const void* data, size_t length, SendUserData* userData = nullptr);
    int Recv(void* buffer, size_t length, RecvUserData* userData = nullptr);

    // True only when the descriptor became readable (writable) within the time.
    bool WaitForAvailableRecvData(int milliseconds);
    bool WaitForAvailableSendBuffer(int milliseconds);

    // A connected descriptor, one still connecting (time-out -1), or -1. The descriptor is
    // non-blocking and belongs to the caller. Errors are logged when logConnectError is set and
    // polling is not.
    static int Connect(const sockaddr* address, socklen_t addressLength, int timeoutMS, bool polling, bool logConnectError);
    static int Connect(const char* ip, uint16_t port, int timeoutMS, bool polling, bool logConnectError);
    // Waits for a connect in progress: 0 when it completed, -1 with errno EINPROGRESS when it is
    // still going, -1 with the connect's error otherwise.
    static int PollAsyncConnection(int descriptor, int milliseconds);

    // True when the call failed. A negative result whose errno is `ignoredError` is no failure.
    static bool CheckError(long result, const char* message = nullptr, int ignoredError = 0, int identifier = 0);
    static bool WouldBlockError();
    static int GetError();
    static void SetError(int error);
    static int Close(int descriptor);

    int GetDescriptor() const { return m_SocketHandle; }

protected:
    int m_SocketHandle;
    int m_SendRecvFlags = 0;
};

std::string GetSocketErrorMsg(int error);
// CRC-32 of the address's 8 bytes from the IPv4 address field on, then of its port in network
// order; 0 without an address. Tags the console entries of one peer's connect errors.
int ComputeIdentifier(const sockaddr* address);
