// Binding, listening and accepting.
#include "Runtime/Network/ServerSocket.h"

#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

// Readies an IPv4 listening socket in a fixed order: address reuse is requested at construction,
// ahead of the bind, then one call sets the blocking mode, binds and listens. The text-address and
// port-only forms just build an address and pass it to the general form, which keeps the
// listen-once rule. Accepted descriptors go straight to the caller, and the port is read back from
// the socket rather than remembered.
ServerSocket::ServerSocket(int family, int type, int protocol) : Socket(family, type, protocol)
{
    // Only SO_REUSEADDR (a port in TIME_WAIT can be listened on again): on Linux SO_REUSEPORT
    // would let a second player listen on the same port and take half of the first one's peers.
    if (CheckError(SetSocketOption(SOL_SOCKET, SO_REUSEADDR, true), "set reusable addr failed"))
        return;
}

bool ServerSocket::StartListening(const sockaddr* address, socklen_t addressLength, bool block)
{
    if (m_IsListening)
    {
        ErrorString("already listening");
        return false;
    }
    SetBlocking(block);
    if (CheckError(bind(m_SocketHandle, address, addressLength), "bind failed"))
        return false;
    if (CheckError(listen(m_SocketHandle, 5), "listen failed"))
        return false;
    // Set only after bind and listen both succeeded, so a failed attempt is not reported as
    // listening.
    m_IsListening = true;
    return true;
}

bool ServerSocket::StartListening(const char* ip, uint16_t port, bool block)
{
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_addr already answers in network byte order, so unlike INADDR_ANY below it takes no
    // htonl.
    address.sin_addr.s_addr = inet_addr(ip);
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof(address), block);
}

bool ServerSocket::StartListening(uint16_t port, bool block)
{
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Listens on all local IPv4 interfaces. With port 0 the system picks a free port, which
    // GetPort can then read.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof(address), block);
}

int ServerSocket::Accept(sockaddr* address, socklen_t* addressLength)
{
    const int descriptor = accept(m_SocketHandle, address, addressLength);
    CheckError(descriptor, "accept failed", EAGAIN);
    return descriptor;
}

int ServerSocket::GetPort() const
{
    sockaddr_in address;
    socklen_t length = sizeof(address);
    if (getsockname(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length) == -1)
        return -1;
    return ntohs(address.sin_port);
}
