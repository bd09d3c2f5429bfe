// Tests of the audio module: its forwards to the audio manager (and that it does nothing without
// one), the file types it supports whatever their case, the custom filter it makes, the bypass it
// sets on a kit unit, and the 14 classes its registration queues.
#include "Runtime/Audio/AudioModule.h"

#include <gtest/gtest.h>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Profiler/ProfilerStats.h"

namespace
{
// A test starts without an audio manager and gets one when it calls StartManager, so both
// situations can be checked within a single test.
class AudioModuleTest : public GameObjectFixture
{
protected:
    void TearDown() override
    {
        // Still null in a test that never called StartManager.
        if (m_Manager != nullptr)
        {
            // The context slot is emptied before the manager is destroyed, so that nothing looks
            // up a dying manager through it. Both steps come before the base fixture takes down
            // its own state.
            SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
            DestroySingleObject(m_Manager);
        }
        GameObjectFixture::TearDown();
    }

    // The kit falls back to its silent output on a machine without a sound device.
    AudioManager& StartManager()
    {
        m_Manager = static_cast<AudioManager*>(CreateGameManager(kAudioManagerClassID));
        // The module looks the manager up for itself instead of being handed it, so the new one
        // must be put in the context before any forward can reach it.
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        return *m_Manager;
    }

    // A separate object from the one CreateAudioModule returns. AudioModule has no data members,
    // so both behave alike.
    AudioModule m_Module;
    AudioManager* m_Manager = nullptr;
};
}

TEST_F(AudioModuleTest, SupportedFileTypesIgnoreLetterCase)
{
    // The names carry no leading dot. "oggx" shows that a supported type as a mere prefix is not
    // enough, and "" that an empty name is refused.
    const struct
    {
        const char* extension;
        bool supported;
    } cases[] = { { "ogg", true }, { "OGG", true }, { "Wav", true }, { "it", true }, { "XM", true }, { "s3m", true }, { "MoD", true },
        { "mp3", false }, { "MP3", false }, { "mp2", false }, { "aiff", false }, { "oggx", false }, { "", false } };
    // EXPECT lets the loop go on after a mismatch, and the streamed extension tells which row
    // failed.
    for (const auto& test : cases)
        EXPECT_EQ(m_Module.IsFormatSupportedByPlatform(test.extension), test.supported) << test.extension;
    EXPECT_FALSE(m_Module.IsFormatSupportedByPlatform(nullptr));
}

TEST_F(AudioModuleTest, ForwardsToTheManagerAndDoesNothingWithoutOne)
{
    AudioStats stats = {};
    // 7 is a marker: it must survive the call made without a manager, and turn to 0 once a manager
    // with no playing sources fills the same struct further down.
    stats.playingSources = 7;
    m_Module.SetPause(true);
    m_Module.Update();
    m_Module.FixedUpdate();
    m_Module.GetProfilerStats(stats);
    m_Module.AudioManagerAwakeFromLoad(kAwakeDefault);
    EXPECT_EQ(stats.playingSources, 7);

    AudioManager& manager = StartManager();
    // Asserted rather than expected, so the test stops here if the manager came up without a kit
    // system.
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    m_Module.SetPause(true);
    EXPECT_TRUE(manager.GetPause());
    m_Module.SetPause(false);
    EXPECT_FALSE(manager.GetPause());
    m_Module.GetProfilerStats(stats);
    EXPECT_EQ(stats.playingSources, 0);
    m_Module.Update();
    m_Module.FixedUpdate();
}

TEST_F(AudioModuleTest, CustomFiltersAndBypass)
{
    AudioManager& manager = StartManager();
    // A null behaviour is enough here, as the test looks at the filter's unit and runs no script.
    AudioCustomFilter* filter = m_Module.CreateAudioCustomFilter(nullptr);
    ASSERT_NE(filter, nullptr);
    // The filter makes its custom unit at once, bypassed, carrying the filter as its user data.
    FMOD::DSP* unit = m_Module.GetDSPFromAudioCustomFilter(filter);
    ASSERT_NE(unit, nullptr);
    // Asking again must return the unit that exists already, not a second one.
    EXPECT_EQ(m_Module.GetOrCreateDSPFromCustomFilter(filter), unit);
    bool unitBypass = false;
    unit->getBypass(&unitBypass);
    EXPECT_TRUE(unitBypass);
    void* userData = nullptr;
    unit->getUserData(&userData);
    EXPECT_EQ(userData, filter);
    // The label has to match the one CreateAudioCustomFilter allocated with. unit is not used
    // after this point.
    KORVA_DELETE(filter, kMemAudio);

    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(manager.GetFMODSystem()->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &dsp), FMOD_OK);
    // Each check expects the opposite of what the variable held before: false must become true,
    // then true must become false. A getBypass that wrote nothing would therefore fail the test.
    bool bypass = false;
    m_Module.SetBypassOnDSP(dsp, true);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    m_Module.SetBypassOnDSP(dsp, false);
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // There is no result to compare; the call passes by returning without touching the null
    // pointer.
    m_Module.SetBypassOnDSP(nullptr, true);
    // The test made this unit straight from the kit system, so it releases it itself, before
    // TearDown destroys the manager.
    dsp->release();
}

// Reads the global class table and module pointer, so it relies on the test run having registered
// the engine's modules; nothing in the test registers them.
TEST_F(AudioModuleTest, RegistrationQueuesTheFourteenClasses)
{
    const struct
    {
        int classID;
        const char* name;
    } classes[] = { { 11, "AudioManager" }, { 81, "AudioListener" }, { 82, "AudioSource" }, { 83, "AudioClip" }, { 180, "AudioBehaviour" },
        { 164, "AudioReverbFilter" }, { 165, "AudioHighPassFilter" }, { 166, "AudioChorusFilter" }, { 167, "AudioReverbZone" }, { 168, "AudioEchoFilter" },
        { 169, "AudioLowPassFilter" }, { 170, "AudioDistortionFilter" }, { 181, "AudioFilter" }, { 152, "MovieTexture" } };
    for (const auto& entry : classes)
    {
        // The first check shows that the ID is known at all, the second that it belongs to the
        // expected class, comparing the text and not the pointers.
        EXPECT_NE(Object::ClassIDToRTTI(entry.classID), nullptr) << entry.name;
        EXPECT_STREQ(Object::ClassIDToString(entry.classID), entry.name);
    }
    // dynamic_cast gives null both for a missing module and for an IAudio of another type, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<AudioModule*>(GetIAudio()), nullptr);
}
