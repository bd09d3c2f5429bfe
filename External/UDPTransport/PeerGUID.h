// A peer's identity, random per started peer, with its decimal text form both ways.
#pragma once

#include <cstdint>
#include <string>

namespace UDPTransport
{
struct PeerGUID
{
    uint64_t g = ~0ull;

    std::string ToString() const;
    // False, leaving the GUID as it was, for text that is not a whole decimal number.
    bool FromString(const char* text);
    static PeerGUID Generate();

    friend bool operator==(const PeerGUID& a, const PeerGUID& b) { return a.g == b.g; }
    friend bool operator!=(const PeerGUID& a, const PeerGUID& b) { return a.g != b.g; }
};

const PeerGUID kUnassignedPeerGUID;
} // namespace UDPTransport
