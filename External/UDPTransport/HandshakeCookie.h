// Cookies of the connection handshake. A host answers a connection request that carries no
// valid cookie with a cookie made from the sender's address and GUID under a secret of its
// own, and takes only a request that brings the cookie back. It keeps nothing between the two,
// so a sender with a forged address holds no state and gets no connection: the cookie goes to
// the address's real owner. Session tokens, the per-connection secret every datagram of a
// connection carries, come from here too.
#pragma once

#include "External/UDPTransport/SystemAddress.h"

#include <cstdint>

namespace UDPTransport
{
class HandshakeCookies
{
public:
    HandshakeCookies();

    // A cookie stays valid for ten to twenty seconds of `now` (milliseconds).
    uint64_t Make(const SystemAddress& from, uint64_t guid, uint64_t now) const;
    bool Check(const SystemAddress& from, uint64_t guid, uint64_t cookie, uint64_t now) const;

    // A random, non-zero session token.
    static uint64_t NewSessionToken();

private:
    uint64_t Compute(const SystemAddress& from, uint64_t guid, uint64_t epoch) const;

    uint64_t m_Key[2];
};
} // namespace UDPTransport
