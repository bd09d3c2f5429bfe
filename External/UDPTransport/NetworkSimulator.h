// A simulated network on a peer's outgoing datagrams: a bandwidth cap, an extra delay with a
// random variance (which reorders what it delays), and for tests a loss rate and a reordering
// rate. Runs on the peer's update thread only.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/Containers/stl_allocator.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace UDPTransport
{
class NetworkSimulator
{
public:
    typedef void (*SendFunction)(void* userData, const SystemAddress& to, const uint8_t* bytes, size_t length);

    // 0 bytes per second and no delay turn the cap and the delay off.
    void Apply(double maxBytesPerSecond, uint32_t minExtraPing, uint32_t extraPingVariance);
    // Fractions of datagrams dropped and held back behind later ones (0 to 1).
    void SetLossAndReordering(float lossFraction, float reorderFraction);
    void SetSeed(uint32_t seed) { m_Random.seed(seed); }
    bool IsActive() const;

    // Sends the datagram now, or drops, delays or holds it back.
    void Submit(const SystemAddress& to, const uint8_t* bytes, size_t length, uint64_t now, SendFunction send, void* userData);
    // Sends what is held back and the delayed datagrams whose time has come.
    void Release(uint64_t now, SendFunction send, void* userData);
    void Clear();

private:
    struct Datagram
    {
        SystemAddress to;
        uint64_t releaseTime = 0;
        std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > bytes;
    };
    typedef std::vector<Datagram, stl_allocator<Datagram, kMemNetworkId> > DatagramList;

    bool Chance(float fraction);

    double m_MaxBytesPerSecond = 0;
    uint32_t m_MinExtraPing = 0;
    uint32_t m_ExtraPingVariance = 0;
    float m_LossFraction = 0;
    float m_ReorderFraction = 0;
    double m_LinkFreeAt = 0; // when the capped link has sent what it holds, in ms
    size_t m_DelayedBytes = 0;
    DatagramList m_Delayed;
    DatagramList m_HeldBack;
    std::minstd_rand m_Random{12345};
};
} // namespace UDPTransport
