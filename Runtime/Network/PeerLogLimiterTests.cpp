// The log guard: one line per peer, id and window, the held-back lines counted, and the
// memory it keeps bounded however many senders there are.
#include "Runtime/Network/PeerLogLimiter.h"

#include <gtest/gtest.h>

namespace
{
UDPTransport::SystemAddress Peer(uint16_t port)
{
    UDPTransport::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1", port);
    return address;
}
} // namespace

TEST(PeerLogLimiter, OneLinePerPeerAndIDAndWindowWithTheHeldBackLinesCounted)
{
    PeerLogLimiter limiter;
    uint32_t suppressed = 99;
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 200, 1000, suppressed));
    EXPECT_EQ(suppressed, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + i, suppressed));
    // Another id and another peer have windows of their own.
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 201, 1001, suppressed));
    EXPECT_TRUE(limiter.ShouldLog(Peer(2), 200, 1001, suppressed));
    EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds - 1, suppressed));
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds, suppressed));
    EXPECT_EQ(suppressed, 6u);
    EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds, suppressed));
}

TEST(PeerLogLimiter, ManySendersKeepTheEntriesBounded)
{
    PeerLogLimiter limiter;
    uint32_t suppressed = 0;
    for (uint32_t port = 0; port < 3 * PeerLogLimiter::kMaxEntries; ++port)
        EXPECT_TRUE(limiter.ShouldLog(Peer(static_cast<uint16_t>(port)), 150, 5000, suppressed)) << port;
    EXPECT_LE(limiter.GetEntryCount(), PeerLogLimiter::kMaxEntries);
    // Windows that have ended are forgotten first.
    limiter.Clear();
    for (uint32_t port = 0; port < PeerLogLimiter::kMaxEntries; ++port)
        limiter.ShouldLog(Peer(static_cast<uint16_t>(port)), 150, 0, suppressed);
    EXPECT_TRUE(limiter.ShouldLog(Peer(60000), 150, PeerLogLimiter::kWindowMilliseconds, suppressed));
    EXPECT_EQ(limiter.GetEntryCount(), 1u);
}
