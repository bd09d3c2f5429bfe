// MulticastSocket: the UDP socket of the player's announcement. It sends to one stored group (or
// broadcast) address; joining the group, which binds it, is for listeners.
#pragma once

#include "Runtime/Network/Sockets.h"

#include <netinet/in.h>

class MulticastSocket : public Socket
{
public:
    MulticastSocket();

    // Stores the destination; false (nothing stored) when the blocking mode cannot be set.
    bool Initialize(const char* group, uint16_t port, bool block = false);
    bool Join();
    bool Disband();
    bool SetTTL(uint8_t ttl);
    // The interface multicast datagrams leave by, given by its IPv4 address.
    bool SetInterface(const char* interfaceAddress);
    bool SetLoop(bool loop);
    bool SetBroadcast(bool broadcast);

    int Send(const void* data, size_t length);
    int Recv(void* buffer, size_t length, RecvUserData* userData = nullptr) { return Socket::Recv(buffer, length, userData); }

    const sockaddr_in& GetDestination() const { return m_MulticastAddress; }

private:
    bool m_Bound = false;
    sockaddr_in m_MulticastAddress;
};
