// ServerSocket: the TCP listen socket of the player connection. It listens once; the accepted
// descriptors go to the message layer. Its port is never shared with another listener.
#pragma once

#include "Runtime/Network/Sockets.h"

class ServerSocket : public Socket
{
public:
    ServerSocket(int family = AF_INET, int type = SOCK_STREAM, int protocol = 0);

    bool StartListening(const sockaddr* address, socklen_t addressLength, bool block);
    bool StartListening(const char* ip, uint16_t port, bool block);
    bool StartListening(uint16_t port, bool block);
    // The new descriptor or -1; a would-block accept logs nothing.
    int Accept(sockaddr* address = nullptr, socklen_t* addressLength = nullptr);
    // The bound port in host order, -1 when it cannot be read.
    int GetPort() const;
    bool IsListening() const { return m_IsListening; }

private:
    bool m_IsListening = false;
};
