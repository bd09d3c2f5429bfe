// The socket calls with their error check. Linux has no SO_NOSIGPIPE: every send passes
// MSG_NOSIGNAL instead, so that a write to a closed peer is an ordinary failed send.
#include "Runtime/Network/Sockets.h"

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// Turns the errno of the call that just failed into one console entry. The identifier goes with
// it, so that Connect can later remove a peer's entries.
void LogSocketError(const char* message, int identifier)
{
    // Read before anything else: Format and the lookup of the text may make calls that overwrite
    // errno.
    const int error = errno;
    const std::string text = Format("Socket: %s, error: %s(%d)", message, GetSocketErrorMsg(error).c_str(), error);
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kError, 0, identifier);
}

// Waits with select for one descriptor in one set, so the result is 1 when it is ready, 0 when the
// time ran out and -1 on an error; the last two both come back as false.
bool WaitForDescriptor(int descriptor, bool forWriting, int milliseconds)
{
    // An fd_set holds only the descriptors 0 to FD_SETSIZE - 1; FD_SET with another number would
    // write outside it.
    if (descriptor < 0 || descriptor >= FD_SETSIZE)
        return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(descriptor, &set);
    timeval timeout;
    // Split because tv_usec holds less than a second: 1500 ms becomes 1 s and 500000 microseconds.
    timeout.tv_sec = milliseconds / 1000;
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    const int result = forWriting ? select(descriptor + 1, nullptr, &set, nullptr, &timeout)
        : select(descriptor + 1, &set, nullptr, nullptr, &timeout);
    return result == 1;
}
}

Socket::Socket(int family, int type, int protocol)
{
    m_SocketHandle = socket(family, type, protocol);
    // On failure the handle stays -1, which the destructor takes as nothing to close.
    if (CheckError(m_SocketHandle, "unable to create socket"))
        return;
    SetIgnoreSIGPIPE(true);
}

// Takes ownership of an open descriptor: the destructor closes it, so the caller must not.
Socket::Socket(int descriptor) : m_SocketHandle(descriptor)
{
    SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    if (m_SocketHandle >= 0)
        Close(m_SocketHandle);
}

bool Socket::SetBlocking(bool blocking)
{
    if (!SetBlocking(m_SocketHandle, blocking))
    {
        ErrorString("failed to set blocking mode");
        return false;
    }
    return true;
}

bool Socket::SetBlocking(int descriptor, bool blocking)
{
    return fcntl(descriptor, F_SETFL, blocking ? 0 : O_NONBLOCK) != -1;
}

bool Socket::SetReuseAddress(bool reuse)
{
    if (CheckError(SetSocketOption(SOL_SOCKET, SO_REUSEADDR, reuse), "set reusable addr failed"))
        return false;
    if (CheckError(SetSocketOption(SOL_SOCKET, SO_REUSEPORT, reuse), "set reusable port failed"))
        return false;
    return true;
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    // MSG_NOSIGNAL on every send keeps SIGPIPE away; there is no option to set.
    m_SendRecvFlags = ignore ? MSG_NOSIGNAL : 0;
    return true;
}

int Socket::SetSocketOption(int level, int option, const void* data, size_t length)
{
    return setsockopt(m_SocketHandle, level, option, data, (socklen_t)length);
}

int Socket::SetSocketOption(int level, int option, bool value)
{
    const int data = value ? 1 : 0;
    return SetSocketOption(level, option, &data, sizeof(data));
}

// Without user data the null address makes sendto act like send on a connected socket. On a stream
// the result can be less than length, and the rest is then left to the caller.
int Socket::Send(const void* data, size_t length, SendUserData* userData)
{
    int flags = m_SendRecvFlags;
    const sockaddr* address = nullptr;
    socklen_t addressLength = 0;
    if (userData != nullptr)
    {
        flags |= userData->flags;
        address = userData->dstAddr;
        addressLength = userData->dstLen;
    }
    const ssize_t result = sendto(m_SocketHandle, data, length, flags, address, addressLength);
    // Passes no message, so nothing is logged; the call is here to set errno to 0 after a success,
    // which keeps a stale EAGAIN from showing in WouldBlockError.
    CheckError(result);
    return (int)result;
}

int Socket::Recv(void* buffer, size_t length, RecvUserData* userData)
{
    // MSG_NOSIGNAL means nothing to a receive; only the caller's flags go there.
    int flags = m_SendRecvFlags & ~MSG_NOSIGNAL;
    sockaddr* address = nullptr;
    socklen_t* addressLength = nullptr;
    if (userData != nullptr)
    {
        flags |= userData->flags;
        address = userData->srcAddr;
        // Read and written by the kernel: srcLen must hold the room at srcAddr on entry and holds
        // the address's length afterwards.
        addressLength = &userData->srcLen;
    }
    const ssize_t result = recvfrom(m_SocketHandle, buffer, length, flags, address, addressLength);
    CheckError(result);
    return (int)result;
}

bool Socket::WaitForAvailableRecvData(int milliseconds)
{
    return WaitForDescriptor(m_SocketHandle, false, milliseconds);
}

bool Socket::WaitForAvailableSendBuffer(int milliseconds)
{
    return WaitForDescriptor(m_SocketHandle, true, milliseconds);
}

int Socket::Connect(const char* ip, uint16_t port, int timeoutMS, bool polling, bool logConnectError)
{
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ip);
    return Connect(reinterpret_cast<const sockaddr*>(&address), sizeof(address), timeoutMS, polling, logConnectError);
}

// Connects in non-blocking mode so that select bounds the wait and not the kernel's own time-out.
// A time-out of -1 skips the wait. After a failed connect or wait the descriptor is closed here,
// so the caller has nothing to release.
int Socket::Connect(const sockaddr* address, socklen_t addressLength, int timeoutMS, bool polling, bool logConnectError)
{
    const int identifier = ComputeIdentifier(address);
    const bool showErrors = logConnectError && !polling;
    const char* connectMessage = showErrors ? "connect failed" : nullptr;

    const int descriptor = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (CheckError(descriptor, polling ? nullptr : "failed to create socket", 0, identifier))
        return -1;
    if (!SetBlocking(descriptor, false) && !polling)
        ErrorString("unable to set blocking mode");

    // A non-blocking connect normally reports EINPROGRESS, which counts as started, not as failed.
    bool failed = CheckError(connect(descriptor, address, addressLength), connectMessage, EINPROGRESS, identifier);
    if (!failed && timeoutMS != -1)
        failed = CheckError(PollAsyncConnection(descriptor, timeoutMS), connectMessage, 0, identifier);

    if (!failed)
    {
        RemoveErrorWithIdentifierFromConsole(identifier);
        return descriptor;
    }
    if (showErrors)
        DebugStringToFile("connect failed", 0, __FILE__, __LINE__, kError, 0, identifier);
    Close(descriptor);
    return -1;
}

int Socket::PollAsyncConnection(int descriptor, int milliseconds)
{
    if (descriptor < 0 || descriptor >= FD_SETSIZE)
    {
        // select never runs on this path, so errno is set by hand for the caller that reads or
        // logs it.
        SetError(EBADF);
        return -1;
    }
    fd_set writeSet;
    fd_set exceptionSet;
    FD_ZERO(&writeSet);
    FD_SET(descriptor, &writeSet);
    FD_ZERO(&exceptionSet);
    FD_SET(descriptor, &exceptionSet);
    timeval timeout;
    timeout.tv_sec = milliseconds / 1000;
    // A time-out of 0 becomes 10 microseconds, a very short wait instead of a pure poll.
    timeout.tv_usec = milliseconds == 0 ? 10 : (milliseconds % 1000) * 1000;
    const int result = select(descriptor + 1, nullptr, &writeSet, &exceptionSet, &timeout);
    if (result == 0)
    {
        // select leaves errno alone when the time runs out; EINPROGRESS lets the caller tell a
        // connect still going from a failed one.
        SetError(EINPROGRESS);
        return -1;
    }
    if (result != 1)
        return -1;
    int error = 0;
    socklen_t length = sizeof(error);
    // A connect that failed also makes the descriptor writable, so readiness alone proves nothing;
    // SO_ERROR holds the outcome, 0 or the error, and reading it clears it.
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == -1)
        return -1;
    SetError(error);
    return error == 0 ? 0 : -1;
}

bool Socket::CheckError(long result, const char* message, int ignoredError, int identifier)
{
    if (result >= 0)
    {
        SetError(0);
        return false;
    }
    // 0 stands for no ignored error. An ignored error stays in errno, unlike a success, which
    // resets it to 0.
    if (ignoredError != 0 && errno == ignoredError)
        return false;
    if (message != nullptr)
        LogSocketError(message, identifier);
    return true;
}

bool Socket::WouldBlockError()
{
    // EWOULDBLOCK is EAGAIN on Linux.
    return errno == EAGAIN || errno == EINPROGRESS;
}

int Socket::GetError()
{
    return errno;
}

void Socket::SetError(int error)
{
    errno = error;
}

int Socket::Close(int descriptor)
{
    return close(descriptor);
}

std::string GetSocketErrorMsg(int error)
{
    char buffer[256];
    // The GNU strerror_r: the text may or may not be written into the buffer.
    return std::string(strerror_r(error, buffer, sizeof(buffer)));
}

// Reads the address as a sockaddr_in, so it must be one with a zeroed tail: leftover bytes there
// would give the same peer another identifier.
int ComputeIdentifier(const sockaddr* address)
{
    if (address == nullptr)
        return 0;
    const sockaddr_in* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    uint32_t crc = CRCBegin();
    // The address and the first 4 bytes of the zero-filled tail that follows it.
    crc = CRCFeed(crc, &ipv4->sin_addr, 8);
    crc = CRCFeed(crc, &ipv4->sin_port, 2);
    return (int)CRCDone(crc);
}
