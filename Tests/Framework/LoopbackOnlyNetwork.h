// Whether the tests run inside the network namespace that `./korva test` makes when it can: one
// that holds only loopback (with a multicast route on it), so that nothing a test or a player it
// starts sends can leave the machine. Tests of a player that announces itself as it would on a
// real network run only there.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The variable `./korva test` sets inside the namespace it made.
inline bool LoopbackOnlyNetworkAnnounced()
{
    const char* value = getenv("KORVA_LOOPBACK_ONLY");
    return value != nullptr && value[0] != '\0';
}

// The errno of connecting a UDP socket to 192.0.2.1, a documentation address (connecting sends
// nothing); 0 when the connect succeeded, that is when a route leads off the machine.
inline int ConnectToDocumentationAddressError()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
        return errno;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &address.sin_addr);
    const int error = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

// Inside the loopback-only namespace, and it holds: no route leads off the machine.
inline bool InLoopbackOnlyNetwork()
{
    return LoopbackOnlyNetworkAnnounced() && ConnectToDocumentationAddressError() == ENETUNREACH;
}

inline const char* const kOutsideLoopbackOnlyNetwork =
    "runs only inside the loopback-only network namespace of ./korva test (KORVA_LOOPBACK_ONLY): "
    "the player it starts announces itself on the machine's network";
