// A peer's IPv4 address and port. The address is kept as it lies in memory, in network byte
// order; on the wire every bit of it is inverted, then the port follows as a big-endian u16.
#pragma once

#include <cstdint>
#include <string>

namespace UDPTransport
{
class BitStream;

struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu; // network byte order
    uint16_t port = 0xFFFF;

    // "a.b.c.d" and a port; false for text that is not a dotted IPv4 address.
    bool SetBinaryAddress(const char* text, uint16_t newPort);
    std::string ToString(bool withPort = true) const;
    // "a.b.c.d" or "a.b.c.d:port", as ToString writes it; without a port the port stays. False,
    // leaving the address as it was, for other text.
    bool FromString(const char* text);
    void Write(BitStream& stream) const;
    bool Read(BitStream& stream);

    friend bool operator==(const SystemAddress& a, const SystemAddress& b) { return a.binaryAddress == b.binaryAddress && a.port == b.port; }
    friend bool operator!=(const SystemAddress& a, const SystemAddress& b) { return !(a == b); }
};

// The address of no peer.
const SystemAddress kUnassignedSystemAddress;
} // namespace UDPTransport
