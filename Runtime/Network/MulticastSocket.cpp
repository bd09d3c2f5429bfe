// The announcement socket's set-up and sending.
#include "Runtime/Network/MulticastSocket.h"

#include <arpa/inet.h>

#include <cstring>

// Keeps one IPv4 destination, sends datagrams to it and sets the socket options that go with
// multicast and broadcast. Initialize has to run before Join, Disband or Send, because all three
// read the address it stores. Address reuse is switched on in the constructor since it must be in
// place before Join binds. The setters turn CheckError's result round, so true means success.
MulticastSocket::MulticastSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
{
    memset(&m_MulticastAddress, 0, sizeof(m_MulticastAddress));
    SetReuseAddress(true);
}

bool MulticastSocket::Initialize(const char* group, uint16_t port, bool block)
{
    // The one step that can fail comes first, so a failure leaves the earlier destination intact.
    if (!SetBlocking(block))
        return false;
    memset(&m_MulticastAddress, 0, sizeof(m_MulticastAddress));
    m_MulticastAddress.sin_family = AF_INET;
    m_MulticastAddress.sin_port = htons(port);
    m_MulticastAddress.sin_addr.s_addr = inet_addr(group);
    return true;
}

bool MulticastSocket::Join()
{
    // A socket can be bound only once, so m_Bound lets Join run again after Disband or a failed
    // membership request.
    if (!m_Bound)
    {
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        // Already in network byte order from Initialize; a second htons would swap it back.
        address.sin_port = m_MulticastAddress.sin_port;
        if (CheckError(bind(m_SocketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), "bind failed"))
            return false;
        m_Bound = true;
    }
    ip_mreq request;
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)), "unable to join multicast group");
}

bool MulticastSocket::Disband()
{
    ip_mreq request;
    // Must name the same group and interface as Join, or the system finds no membership to drop.
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof(request)), "unable to disband multicast group");
}

bool MulticastSocket::SetTTL(uint8_t ttl)
{
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)), "failed to set TTL");
}

bool MulticastSocket::SetInterface(const char* interfaceAddress)
{
    in_addr address;
    address.s_addr = inet_addr(interfaceAddress);
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof(address)), "failed to set multicast interface");
}

bool MulticastSocket::SetLoop(bool loop)
{
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_LOOP, loop), "failed to set loop mode");
}

bool MulticastSocket::SetBroadcast(bool broadcast)
{
    return !CheckError(SetSocketOption(SOL_SOCKET, SO_BROADCAST, broadcast), "failed to set broadcast mode");
}

int MulticastSocket::Send(const void* data, size_t length)
{
    SendUserData destination;
    destination.dstAddr = reinterpret_cast<const sockaddr*>(&m_MulticastAddress);
    destination.dstLen = sizeof(m_MulticastAddress);
    return Socket::Send(data, length, &destination);
}
