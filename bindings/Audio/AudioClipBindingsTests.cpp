// Tests of the clip's script entry points: a clip whose sound script callbacks fill is read on the
// audio kit's stream thread attached to the script runtime, its position callback gets the kit's
// seeks, and a reader that fails leaves silence in the kit's buffer.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace AudioClipBindingsTests
{
namespace
{
const int kFrames = 96000;

class AudioClipReaders : public testing::Test, public AudioManagerOnTestDevice
{
protected:
    void SetUp() override
    {
        InstallTestDevice();
        StartManager(StoredAudioSettings());
    }

    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        RemoveTestDevice();
    }

    // A clip with a script wrapper whose reader fails from the given call on.
    AudioClip* ScriptClip(int failAfter)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(kAudioClipClassID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Clips.push_back(clip);
        CallBindingCase("AudioClipCases", "GiveCallbacks", { Scripting::ScriptingWrapperFor(clip), &failAfter });
        return clip;
    }

    static std::string Seen() { return CallBindingCaseText("AudioClipCases", "Seen"); }

    std::vector<AudioClip*> m_Clips;
};
}

TEST_F(AudioClipReaders, StreamIsReadOnTheKitsStreamThread)
{
    AudioClip* clip = ScriptClip(1 << 30);
    ASSERT_TRUE(clip->CreateUserSound("script", kFrames, 2, kRate, false, true));
    EXPECT_EQ(clip->GetExInfo().length, (unsigned int)kFrames * 2 * 4);
    // The kit fills the start of the stream as it makes it, on this thread.
    EXPECT_EQ(Seen(), "threads=Testbindings;calls=some;position=-1");
    FMOD::Channel* channel = clip->CreateChannel();
    ASSERT_NE(channel, nullptr);
    const uint64_t start = Clock();
    channel->setPaused(false);
    m_Device.Advance(4);
    // What the mixer takes leaves room in the ring, which the stream thread fills.
    EXPECT_TRUE(WaitUntil([] { return Seen().find("AudioKit Stream") != std::string::npos; })) << Seen();
    const std::vector<float> left = LeftFrom(start);
    ASSERT_GE(left.size(), 4096u);
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ(left[i], 0.25f) << i;
    // A seek of the channel reaches the position callback.
    ASSERT_EQ(channel->setPosition(4800, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_NE(Seen().find("position=4800"), std::string::npos) << Seen();
}

TEST_F(AudioClipReaders, FailingReaderLeavesSilence)
{
    // Eight chunks of 1024 frames, then the reader throws after writing its first value.
    AudioClip* clip = ScriptClip(8);
    LogRecorder log;
    ASSERT_TRUE(clip->CreateUserSound("failing", kFrames, 1, kRate, false, true));
    bool failed = false;
    for (const LogRecorder::Entry& entry : log.Entries())
        failed = failed || entry.text.find("reader failed") != std::string::npos;
    EXPECT_TRUE(failed);
    FMOD::Channel* channel = clip->CreateChannel();
    ASSERT_NE(channel, nullptr);
    const uint64_t start = Clock();
    channel->setPaused(false);
    m_Device.Advance(12);
    const std::vector<float> left = LeftFrom(start);
    ASSERT_GE(left.size(), 12288u);
    EXPECT_EQ(left[8191], 0.25f);
    for (size_t i = 8192; i < 12288; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
}
}
