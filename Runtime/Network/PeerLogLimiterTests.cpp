// The log guard: one line per peer, kind and window with the held-back lines counted, a bounded
// table that gives up its oldest window, and one budget of lines behind every limiter.
#include "Runtime/Network/PeerLogLimiter.h"

#include "External/UDPTransport/TransportTestSupport.h"
#include "Runtime/Network/NetworkTestSupport.h"

#include <gtest/gtest.h>

namespace
{
UDPTransport::SystemAddress Peer(uint16_t port)
{
    UDPTransport::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1", port);
    return address;
}

// A budget of its own on a clock the test moves, so that the process's budget is not spent.
struct OwnBudget
{
    PeerLogBudget budget{ &TransportTest::ManualClock };
    void Advance(uint64_t milliseconds) { TransportTest::ManualTime().fetch_add(milliseconds); }
    void GoBack(uint64_t milliseconds) { TransportTest::ManualTime().fetch_sub(milliseconds); }
};
} // namespace

TEST(PeerLogLimiter, OneLinePerPeerAndKindAndWindowWithTheHeldBackLinesCounted)
{
    OwnBudget own;
    PeerLogLimiter limiter(&own.budget);
    uint32_t suppressed = 99;
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 200, 1000, suppressed));
    EXPECT_EQ(suppressed, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + i, suppressed));
    // Another kind and another peer have windows of their own.
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 201, 1001, suppressed));
    EXPECT_TRUE(limiter.ShouldLog(Peer(2), 200, 1001, suppressed));
    EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds - 1, suppressed));
    std::string heldBack;
    EXPECT_TRUE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds, heldBack));
    EXPECT_EQ(heldBack, " (and 6 more like this in the last 10 s)");
    EXPECT_FALSE(limiter.ShouldLog(Peer(1), 200, 1000 + PeerLogLimiter::kWindowMilliseconds, suppressed));
    // A window with nothing held back ends its next line with nothing.
    EXPECT_TRUE(limiter.ShouldLog(Peer(2), 200, 50000, heldBack));
    EXPECT_EQ(heldBack, "");
}

// Past the table's bound a new window takes the place of the oldest alone: the others stay
// closed, so a sender of many addresses cannot reopen every window at once.
TEST(PeerLogLimiter, AFullTableGivesUpItsOldestWindowOnly)
{
    OwnBudget own;
    PeerLogLimiter limiter(&own.budget);
    const uint16_t count = static_cast<uint16_t>(PeerLogLimiter::kMaxEntries);
    uint32_t suppressed = 0;
    // Few enough for the budget's burst to serve them all: the table is under test here.
    for (uint16_t port = 0; port < count; ++port)
    {
        if (port % 8 == 0)
            own.budget.Reset();
        ASSERT_TRUE(limiter.ShouldLog(Peer(port), 150, 100 + port, suppressed)) << port;
    }
    EXPECT_FALSE(limiter.ShouldLog(Peer(0), 150, 2000, suppressed)) << "the oldest window is still open";
    own.budget.Reset();
    EXPECT_TRUE(limiter.ShouldLog(Peer(60000), 150, 2000, suppressed));
    EXPECT_EQ(limiter.GetEntryCount(), PeerLogLimiter::kMaxEntries);
    for (uint16_t port = 1; port < 10; ++port)
        EXPECT_FALSE(limiter.ShouldLog(Peer(port), 150, 2000, suppressed)) << port << " lost its window";
    // Port 0's window, the oldest, was given up: its next line passes.
    EXPECT_TRUE(limiter.ShouldLog(Peer(0), 150, 2001, suppressed));
}

// Every limiter draws on one budget: a burst, then a steady rate; the lines of windows given up
// are named by a line of the budget's own.
TEST(PeerLogLimiter, ManyAddressesTogetherGetTheBudgetsLinesAndNoMore)
{
    NetworkTestLog log;
    OwnBudget own;
    PeerLogLimiter first(&own.budget), second(&own.budget);
    uint32_t suppressed = 0;
    uint32_t passed = 0;
    // 4,000 addresses in one instant, half on each limiter.
    for (uint32_t i = 0; i < 4000; ++i)
        passed += (i % 2 == 0 ? first : second).ShouldLog(Peer(static_cast<uint16_t>(i)), 1, 1000, suppressed) ? 1 : 0;
    EXPECT_EQ(passed, PeerLogBudget::kBurstLines);
    // A second later the rate's lines are there, and no more.
    own.Advance(1000);
    passed = 0;
    for (uint32_t i = 4000; i < 8000; ++i)
        passed += first.ShouldLog(Peer(static_cast<uint16_t>(i)), 1, 2000, suppressed) ? 1 : 0;
    EXPECT_EQ(passed, PeerLogBudget::kLinesPerSecond);
    EXPECT_FALSE(log.Contains("more lines that peers or strangers caused"));

    // The windows given up held lines back that nothing else will name.
    own.Advance(PeerLogBudget::kUnnamedReportMilliseconds);
    EXPECT_TRUE(first.ShouldLog(Peer(1), 2, 20000, suppressed));
    EXPECT_EQ(log.Count("more lines that peers or strangers caused were not logged in the last 11 s"), 1) << log.Text();
    // A clock that goes back (another clock) refills nothing.
    own.budget.Reset();
    for (uint32_t i = 0; i < PeerLogBudget::kBurstLines; ++i)
        ASSERT_TRUE(own.budget.TakeLine());
    own.GoBack(5000);
    EXPECT_FALSE(own.budget.TakeLine());
    own.Advance(5000);
}
