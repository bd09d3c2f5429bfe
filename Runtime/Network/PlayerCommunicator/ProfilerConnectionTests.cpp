// The profiler connection over a listening player connection with loopback peers: which peer
// is the profiler's audience, enabling and disabling from peers, and the frame size limit.
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"

#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/SocketStreams.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
ProfilerInformation gFrameTestSample("ProfilerConnection.TestSample", kProfilerOther);

class ProfilerConnectionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-profiler-connection-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        KorvaProfiler::Initialize();
        // Announcements reach this machine only.
        PlayerConnection::SetAnnouncementInterface("127.0.0.1", 0);
        PlayerConnection::Initialize(m_Folder, false);
        ProfilerConnection::Initialize();
    }

    void TearDown() override
    {
        ProfilerConnection::Cleanup();
        PlayerConnection::Cleanup();
        PlayerConnection::SetAnnouncementInterface(nullptr, 31);
        KorvaProfiler::Cleanup();
        for (int peer : m_Peers)
            close(peer);
        const std::string remove = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(system(remove.c_str()), 0);
    }

    // A loopback peer registered under the guid, as an accepted connection would be.
    int AddPeer(uint32_t guid)
    {
        int ours = -1;
        int theirs = -1;
        EXPECT_TRUE(MakeLoopbackPair(ours, theirs));
        PlayerConnection::Get().RegisterConnection(guid, ours);
        m_Peers.push_back(theirs);
        return theirs;
    }

    // Sends message 33 from the peer and polls until the player has handled it.
    void SendEnable(int peer, uint32_t guid, int32_t value)
    {
        ASSERT_TRUE(SendTestMessage(peer, GeneralConnection::kProfileSetEnabledMessage, &value, sizeof(value)));
        GeneralConnection::Connection* connection = PlayerConnection::Get().GetConnection(guid);
        ASSERT_NE(connection, nullptr);
        BufferedSocketStream::NotificationRingbuffer& ring = connection->GetStream().RecvBuffer();
        ASSERT_TRUE(PollUntil([&] { ring.BlockUntilAvailableFor(5); }, [&] { return ring.GetAvailableSize() >= 12; }));
        PlayerConnection::Get().Poll();
        EXPECT_TRUE(ring.IsEmpty());
    }

    NetworkTestLog m_Log;
    std::string m_Folder;
    std::vector<int> m_Peers;
};
}

TEST_F(ProfilerConnectionFixture, NewestPeerIsTheAudienceAndEnablingPeersTakeItOver)
{
    ProfilerConnection& profiler = *ProfilerConnection::Get();
    KorvaProfiler& korvaProfiler = *KorvaProfiler::Get();
    EXPECT_EQ(profiler.GetConnectedProfiler(), ProfilerConnection::ms_EditorGuid);

    const int peerA = AddPeer(11);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 11u);
    const int peerB = AddPeer(12);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 12u);

    SendEnable(peerA, 11, 1);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 11u);
    EXPECT_TRUE(korvaProfiler.GetEnabled());

    // B is no longer the audience: its disable changes nothing.
    SendEnable(peerB, 12, 0);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 11u);
    EXPECT_TRUE(korvaProfiler.GetEnabled());

    SendEnable(peerA, 11, 0);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 11u);
    EXPECT_FALSE(korvaProfiler.GetEnabled());

    // A short payload is no request; a heap shot request and a snapshot request from a peer that
    // is not the audience do nothing.
    ProfilerConnection::EnableProfilerMessage("\x01", 1, 12);
    ProfilerConnection::HandleCaptureHeapshotMessage(nullptr, 0, 12);
    ProfilerConnection::GetObjectMemoryProfile(nullptr, 0, 12);
    EXPECT_EQ(profiler.GetConnectedProfiler(), 11u);
    EXPECT_FALSE(korvaProfiler.GetEnabled());
    EXPECT_FALSE(WaitReadable(peerB, 20));
}

TEST_F(ProfilerConnectionFixture, FramesOfMoreThan131071WordsAreDroppedWithAWarning)
{
    ProfilerConnection& profiler = *ProfilerConnection::Get();
    std::vector<int> words(ProfilerConnection::kMaxFrameWords + 1, 0x01020304);
    // No peer yet: the frame goes nowhere.
    profiler.SendFrameRecord(words.data(), 10);

    const int peer = AddPeer(3);
    m_Log.Clear();
    profiler.SendFrameRecord(words.data(), (uint32_t)words.size());
    EXPECT_EQ(m_Log.Count("Skipping profile frame. Reciever can not keep up with the amount of data sent"), 1);
    profiler.SendFrameRecord(words.data(), ProfilerConnection::kMaxFrameWords);

    TestPeerMessage message;
    ASSERT_TRUE(ReceiveTestMessage(peer, message));
    EXPECT_EQ(message.id, GeneralConnection::kProfileDataMessage);
    EXPECT_EQ(message.payload.size(), 131071u * 4);
    EXPECT_FALSE(WaitReadable(peer, 20));
}

TEST_F(ProfilerConnectionFixture, FinishedProfilerFramesReachTheAudience)
{
    const int peer = AddPeer(5);
    KorvaProfiler::Get()->SetEnabled(true);
    for (int pass = 0; pass < 4; ++pass)
    {
        KorvaProfiler::RecordPreviousFrame(kProfilerGame);
        KorvaProfiler::StartNewFrame(kProfilerGame);
        profiler_begin(&gFrameTestSample, nullptr);
        profiler_end();
    }
    TestPeerMessage message;
    ASSERT_TRUE(ReceiveTestMessage(peer, message));
    EXPECT_EQ(message.id, GeneralConnection::kProfileDataMessage);
    ASSERT_EQ(message.payload.size() % 4, 0u);
    ProfilerFrameData frame(1, 0);
    EXPECT_TRUE(KorvaProfiler::DeserializeFrameData(frame, message.payload.data(), message.payload.size()));
    int32_t first[2];
    ASSERT_GE(message.payload.size(), sizeof(first));
    memcpy(first, message.payload.data(), sizeof(first));
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], kProfilerFrameMagic);
}
