// Tests of the audio manager over the real audio kit, with the installed test output of
// AudioTestSupport.h standing in for the sound device, so the DSP clock moves exactly as far as a
// test says.
#include "Runtime/Audio/AudioManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
typedef AudioTestDevice ManagerDevice;

// Gives each test a manager whose default output is the test device. SetUp leaves the kit
// unstarted: a test first sets m_Device and loads settings as it needs, then calls AwakeFromLoad.
// Tests of plain bookkeeping, such as the listener list, skip the start.
class AudioManagerTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // Kept in a member because the kit is given its address, which has to stay valid until
        // TearDown takes it back.
        m_Description = m_Device.Description();
        FMOD_Output_SetDefault(&m_Description);
        MakeManager();
    }

    // A manager as the loading of "mainData" makes it: produced and reset, then read and woken by
    // the test.
    void MakeManager()
    {
        // Tests with several cases call this again for a fresh manager. The old one leaves the
        // context before it is destroyed, so nobody can fetch it from there half gone.
        if (m_Manager != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
            DestroySingleObject(m_Manager);
        }
        m_Manager = static_cast<AudioManager*>(Object::Produce(kAudioManagerClassID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    }

    void TearDown() override
    {
        // The order of SetUp reversed: the manager leaves the context and is destroyed while its
        // output is still registered, and only then is the default output taken back.
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Manager);
        FMOD_Output_SetDefault(nullptr);
        GameObjectFixture::TearDown();
    }

    // Passes the settings through the serializer, so the manager gets them the way it gets stored
    // data. They take effect on the kit at the AwakeFromLoad that follows.
    void Load(const StoredAudioSettings& settings)
    {
        dynamic_array<uint8_t> bytes = settings.Bytes();
        ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(*m_Manager, bytes));
    }

    // One block is kBlock frames, so Advance(10) moves the clock by 10240.
    void Advance(int blocks) { m_Device.Advance(blocks); }

    // Joins the two 32-bit halves of the kit's clock. It is read past the manager, so it runs on
    // through pauses where GetDSPTime stands still, and the tests compare the two.
    uint64_t RawClock() const
    {
        unsigned int hi = 0, lo = 0;
        m_Manager->GetFMODSystem()->getDSPClock(&hi, &lo);
        return ((uint64_t)hi << 32) | lo;
    }

    // A missing group gives a readable text instead of a crash, so a wrong parent shows by name in
    // the failure.
    static std::string GroupName(FMOD::ChannelGroup* group)
    {
        char name[64] = {};
        if (group == nullptr || group->getName(name, sizeof(name)) != FMOD_OK)
            return "(none)";
        return name;
    }

    // Starts at -1, which no test expects, so a query that writes nothing fails the comparison.
    // The group must not be null.
    static float GroupVolume(FMOD::ChannelGroup* group)
    {
        float volume = -1.0f;
        group->getVolume(&volume);
        return volume;
    }

    // Makes a looping 16-bit mono sample without a file. The kit wants its length in bytes, hence
    // two per frame: 48000 frames take 96000 bytes. The caller gets the sound and may release it.
    FMOD::Sound* UserSample(unsigned int frames)
    {
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = frames * 2;
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        return m_Manager->CreateFMODSound(nullptr, info, FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_SOFTWARE);
    }

    // Its fields steer the next start: drivers, mode and initResult say what the kit finds, while
    // inits and initChannels tell what the kit did with it.
    ManagerDevice m_Device;
    FMOD_OUTPUT_DESCRIPTION m_Description = {};
    AudioManager* m_Manager = nullptr;
};

// The rate and block length of the test output, by which blocks become seconds: 10 blocks are
// 10240 frames or about 0.213 s.
const double kRate = 48000.0;
const int kBlock = 1024;
}

TEST_F(AudioManagerTest, StoredRecordIsTheSettingsInOrderWithoutPadding)
{
    StoredAudioSettings defaults;
    // A manager that was only reset must write the same bytes as the untouched record, so its
    // defaults and those of StoredAudioSettings have to agree.
    EXPECT_EQ(SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(*m_Manager)), SerializeTest::ToVector(defaults.Bytes()));
    StoredAudioSettings stored;
    stored.volume = 0.5f;
    stored.rolloffScale = 2.0f;
    stored.dopplerFactor = 3.0f;
    stored.speakerMode = 5;
    stored.dspBufferSize = 512;
    stored.disableAudio = true;
    Load(stored);
    EXPECT_EQ(m_Manager->GetRolloffScale(), 2.0f);
    EXPECT_EQ(m_Manager->GetDopplerFactor(), 3.0f);
    // The stored 5 comes back as the 5.1 mode, so the numbers of the enum are part of the stored
    // data and cannot be renumbered freely.
    EXPECT_EQ(m_Manager->GetSpeakerMode(), FMOD_SPEAKERMODE_5POINT1);
    EXPECT_TRUE(m_Manager->IsAudioDisabled());
    EXPECT_EQ(SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(*m_Manager)), SerializeTest::ToVector(stored.Bytes()));

    TypeTree tree;
    GenerateTypeTree(*m_Manager, &tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    // The names belong to the stored format and stand in the order of writing. Some contain
    // spaces, so they cannot be derived from the members' names.
    EXPECT_EQ(names, (std::vector<std::string> { "m_Volume", "Rolloff Scale", "m_SpeedOfSound", "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize", "m_DisableAudio" }));
    ASSERT_FALSE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_Children.front().m_MetaFlag & 0x800, 0x800);
}

TEST_F(AudioManagerTest, StartHangsTheFourGroupsBelowTheMaster)
{
    StoredAudioSettings stored;
    stored.volume = 0.5f;
    Load(stored);
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(m_Manager->GetFMODSystem()->getMasterChannelGroup(&master), FMOD_OK);
    struct Case
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
        float volume;
    };
    // Built after the start because it holds the live group pointers. Below the master hang two
    // groups at full volume, and each of them carries one that takes the listener volume, here
    // 0.5.
    const Case cases[] = {
        { m_Manager->GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master, 1.0f },
        { m_Manager->GetChannelGroup_FX_UseVolume(), "FX_UseVol", m_Manager->GetChannelGroup_FX_IgnoreVolume(), 0.5f },
        { m_Manager->GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master, 1.0f },
        { m_Manager->GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", m_Manager->GetChannelGroup_NoFX_IgnoreVolume(), 0.5f },
    };
    for (const Case& test : cases)
    {
        ASSERT_NE(test.group, nullptr) << test.name;
        EXPECT_EQ(GroupName(test.group), test.name);
        FMOD::ChannelGroup* parent = nullptr;
        test.group->getParentGroup(&parent);
        // Compared by name, so that a failure says which group was found instead of printing two
        // addresses.
        EXPECT_EQ(GroupName(parent), GroupName(test.parent)) << test.name;
        EXPECT_EQ(GroupVolume(test.group), test.volume) << test.name;
    }
    int children = 0;
    master->getNumGroups(&children);
    // Only the two groups that ignore the volume hang directly below the master; the other two are
    // one level further down and are not counted.
    EXPECT_EQ(children, 2);
    EXPECT_EQ(m_Manager->GetVolume(), 0.5f);

    // The listener volume reaches the two groups that use it and nothing else.
    m_Manager->SetVolume(0.25f);
    // A volume of 1 in the table marks the groups that ignore the listener volume, so they must
    // still stand at 1 while the other two follow to 0.25.
    for (const Case& test : cases)
        EXPECT_EQ(GroupVolume(test.group), test.volume == 1.0f ? 1.0f : 0.25f) << test.name;
    EXPECT_EQ(GroupVolume(master), 1.0f);
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
    m_Manager->GetFMODSystem()->getOutput(&output);
    // The test output is registered through a description, so the kit reports it as a plugin
    // rather than as one of its own outputs.
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_PLUGIN);
}

TEST_F(AudioManagerTest, SilentOutputWithoutADriverOrWithAudioDisabled)
{
    struct Case
    {
        const char* name;
        int drivers;
        bool disable;
    };
    const Case cases[] = { { "no driver", 0, false }, { "audio disabled", 1, true } };
    for (const Case& test : cases)
    {
        // The output is chosen when the kit starts, so each case needs a manager that has not
        // started yet.
        MakeManager();
        m_Device.drivers = test.drivers;
        // Set back to zero so that the count covers this case alone.
        m_Device.inits = 0;
        StoredAudioSettings stored;
        stored.disableAudio = test.disable;
        Load(stored);
        m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr) << test.name;
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
        m_Manager->GetFMODSystem()->getOutput(&output);
        // Both cases end on the kit's silent output. The test device is not initialised, yet the
        // system and its groups exist, so code that uses them needs no special path for silence.
        EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND) << test.name;
        EXPECT_EQ(m_Device.inits.load(), 0) << test.name;
        EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr) << test.name;
    }
    // Nothing plays while audio is disabled, even a source whose channel waits paused.
    AudioSource* source = Make<AudioSource>(kAudioSourceClassID);
    // The manager in use is the one of the loop's last case, whose audio is disabled. The source
    // must enter neither list.
    source->Play(0.0);
    EXPECT_TRUE(m_Manager->GetActiveSources().empty());
    EXPECT_TRUE(m_Manager->GetPausedSources().empty());
}

TEST_F(AudioManagerTest, SpeakerModeFollowsTheDevice)
{
    // requested is the number stored in the settings and device the mode the speakers report. used
    // and channels are what the kit must end up with, and fallback says whether the warning is
    // due. A request below the device's mode is kept: 4 on 7.1 speakers opens five channels.
    struct Case
    {
        int requested;
        FMOD_SPEAKERMODE device;
        FMOD_SPEAKERMODE used;
        int channels;
        bool fallback;
    };
    const Case cases[] = {
        // A 5.1 request on stereo speakers asks the kit for stereo.
        { 5, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO, 2, false },
        { 1, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_MONO, 1, false },
        { 6, FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_5POINT1, 6, false },
        { 4, FMOD_SPEAKERMODE_7POINT1, FMOD_SPEAKERMODE_SURROUND, 5, false },
        // The matrix mode is passed as it is, and the kit's refusal falls back to stereo.
        { 7, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO, 2, true },
    };
    for (const Case& test : cases)
    {
        MakeManager();
        m_Device.mode = test.device;
        StoredAudioSettings stored;
        stored.speakerMode = test.requested;
        Load(stored);
        // Captures from just before the start, so the line count below holds only what the start
        // itself logs.
        TestLogCapture log;
        m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
        ASSERT_NE(m_Manager->GetChannelGroup_FX_IgnoreVolume(), nullptr) << test.requested;
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
        m_Manager->GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, test.used) << test.requested;
        EXPECT_EQ(m_Device.initChannels, test.channels) << test.requested;
        // The caps tell what the device reports, even where the mode in use is a smaller one.
        EXPECT_EQ(m_Manager->GetSpeakerModeCaps(), test.device);
        EXPECT_EQ(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."), test.fallback) << test.requested;
        // The warning is the only line allowed, and a start without fallback has to be silent.
        EXPECT_EQ(log.GetLines().size(), test.fallback ? 1u : 0u) << log.Text();
    }
}

TEST_F(AudioManagerTest, FailingStartLogsItsStepAndTheKitsText)
{
    // Lets the kit reach the device and fail there, after the system object has been created.
    m_Device.initResult = FMOD_ERR_OUTPUT_INIT;
    TestLogCapture log;
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.GetLines().size(), 1u);
    EXPECT_TRUE(log.HasLineStartingWith(std::string("FMOD failed to initialize ... ") + FMOD_ErrorString(FMOD_ERR_OUTPUT_INIT))) << log.Text();
    EXPECT_EQ(m_Manager->GetLastError(), FMOD_ErrorString(FMOD_ERR_OUTPUT_INIT));
    EXPECT_EQ(m_Manager->GetLastFMODErrorResult(), FMOD_ERR_OUTPUT_INIT);
    // The system object stays after a failed start, but the groups are missing. A system that is
    // not null is therefore no proof that the kit runs; the groups are.
    EXPECT_NE(m_Manager->GetFMODSystem(), nullptr);
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume(), nullptr);
    // Trying again fails as long as the device refuses, so the failed start leaves no state that
    // passes for success.
    EXPECT_FALSE(m_Manager->InitFMOD());

    // A listener volume set now is kept and holds once the kit starts.
    m_Manager->SetVolume(0.3f);
    EXPECT_EQ(m_Manager->GetVolume(), 0.3f);
    m_Device.initResult = FMOD_OK;
    log.Clear();
    // Asking for another speaker mode starts the kit again, and this time the device accepts. The
    // new groups must take the 0.3 set while there were none.
    m_Manager->SetSpeakerMode(FMOD_SPEAKERMODE_MONO);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    ASSERT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_EQ(GroupVolume(m_Manager->GetChannelGroup_FX_UseVolume()), 0.3f);
    EXPECT_EQ(GroupVolume(m_Manager->GetChannelGroup_NoFX_UseVolume()), 0.3f);
    EXPECT_EQ(GroupVolume(m_Manager->GetChannelGroup_FX_IgnoreVolume()), 1.0f);
    // The same mode again does nothing.
    const int inits = m_Device.inits.load();
    // The count of device starts shows the skipped restart, which would otherwise interrupt the
    // sound for nothing.
    m_Manager->SetSpeakerMode(FMOD_SPEAKERMODE_MONO);
    EXPECT_EQ(m_Device.inits.load(), inits);
}

TEST_F(AudioManagerTest, DSPTimeStandsStillThroughPauses)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    Advance(10);
    // No pause has happened yet, so the kit's clock and the manager's time agree at 10 blocks.
    EXPECT_EQ(RawClock(), 10u * kBlock);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 10 * kBlock / kRate);

    // About two seconds of pause: 94 blocks of 1024 frames at 48 kHz.
    m_Manager->SetPause(true);
    // Taken at the start of the pause. The later reads must equal it exactly, not just closely,
    // although the kit's clock moves on by 47 blocks before each.
    const double paused = m_Manager->GetDSPTime();
    Advance(47);
    EXPECT_EQ(m_Manager->GetDSPTime(), paused);
    Advance(47);
    EXPECT_EQ(m_Manager->GetDSPTime(), paused);
    m_Manager->SetPause(false);
    const uint64_t pause = 94u * kBlock;
    EXPECT_EQ(m_Manager->GetAccumulatedPauseTicks(), pause);
    // The kit's clock stands at 104 blocks and the manager's time at 10; the 94 blocks between
    // them are the pause.
    EXPECT_DOUBLE_EQ(RawClock() / kRate - m_Manager->GetDSPTime(), pause / kRate);
    Advance(5);
    // 10 blocks before the pause and 5 after it. The time goes on from where it stood, without a
    // jump.
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 15 * kBlock / kRate);

    // A second pause adds to the first; asking to pause again while paused changes nothing.
    m_Manager->SetPause(true);
    Advance(3);
    m_Manager->SetPause(true);
    Advance(3);
    m_Manager->SetPause(false);
    // 3 blocks before the repeated request and 3 after it. Had the repeat restarted the pause,
    // only the last 3 would have been added.
    EXPECT_EQ(m_Manager->GetAccumulatedPauseTicks(), pause + 6u * kBlock);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 15 * kBlock / kRate);
}

TEST_F(AudioManagerTest, DSPTimeReadOnAnotherThreadNeverRunsBackAcrossPauses)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    std::atomic<bool> done { false };
    std::atomic<int> backwards { 0 };
    std::atomic<int> reads { 0 };
    // Reads the time without a break while the main thread pauses and resumes. A reader that
    // combined the clock of one moment with the pause total of another would see the time step
    // back.
    std::thread reader([&] {
        double last = 0.0;
        while (!done.load())
        {
            const double time = m_Manager->GetDSPTime();
            if (time < last)
                ++backwards;
            last = time;
            ++reads;
        }
    });
    // Even rounds pause and odd ones resume, each followed by one block. Of the 40 blocks 20 fall
    // into pauses, and the last round resumes, so the time must end at 20 blocks.
    for (int i = 0; i < 40; ++i)
    {
        m_Manager->SetPause(i % 2 == 0);
        Advance(1);
    }
    // Waits until the reader has read at least once; without a read, zero backward steps would
    // prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return reads.load() > 0; }));
    done = true;
    reader.join();
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 20 * kBlock / kRate);
}

TEST_F(AudioManagerTest, ScheduledListIsEmptyAfterEveryUpdate)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    AudioSource* first = Make<AudioSource>(kAudioSourceClassID);
    AudioSource* second = Make<AudioSource>(kAudioSourceClassID);
    m_Manager->ScheduleSource(first, -0.5);
    m_Manager->ScheduleSource(second, 2.0);
    // Scheduling again moves the source to the end with its new time.
    m_Manager->ScheduleSource(first, 1.0);
    // The first source was scheduled twice but is listed once, now behind the second one.
    EXPECT_EQ(m_Manager->GetScheduledSources().size(), 2u);
    EXPECT_EQ(m_Manager->GetScheduledSources().begin()->GetData(), second);
    EXPECT_EQ(first->GetScheduledTime(), 1.0);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetScheduledSources().empty());
    // Sources start with their pause flag set, so both wait in the paused list.
    EXPECT_EQ(m_Manager->GetPausedSources().size(), 2u);
    // Removing a source also takes it out of the paused list, where the update had put it.
    m_Manager->RemoveAudioSource(first);
    EXPECT_EQ(m_Manager->GetPausedSources().size(), 1u);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetScheduledSources().empty());
}

TEST_F(AudioManagerTest, CurrentListenerIsTheOneEnabledLast)
{
    AudioListener* first = Make<AudioListener>(kAudioListenerClassID);
    AudioListener* second = Make<AudioListener>(kAudioListenerClassID);
    // This test never starts the kit: the listener list works without it.
    EXPECT_EQ(m_Manager->GetAudioListener(), nullptr);
    m_Manager->AddAudioListener(first);
    m_Manager->AddAudioListener(second);
    EXPECT_EQ(m_Manager->GetAudioListener(), second);
    // Taking away the current listener falls back to the one added before it.
    m_Manager->RemoveAudioListener(second);
    EXPECT_EQ(m_Manager->GetAudioListener(), first);
    m_Manager->AddAudioListener(second);
    // This one is already in the list. Adding it again must move it past the other and make it
    // current, as enabling it again would.
    m_Manager->AddAudioListener(first);
    EXPECT_EQ(m_Manager->GetAudioListener(), first);
}

TEST_F(AudioManagerTest, DeviceListChanges)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The callback has the kit's C signature, so the C++ system pointer is cast to the C handle.
    // The test calls it directly in place of the kit.
    FMOD_SYSTEM* system = reinterpret_cast<FMOD_SYSTEM*>(m_Manager->GetFMODSystem());
    TestLogCapture log;
    // Another kind of callback, and a change that leaves no driver, pass without a word.
    EXPECT_EQ(AudioManager::systemCallback(system, FMOD_SYSTEM_CALLBACKTYPE_MEMORYALLOCATIONFAILED, nullptr, nullptr), FMOD_OK);
    m_Device.drivers = 0;
    const int inits = m_Device.inits.load();
    EXPECT_EQ(AudioManager::systemCallback(system, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr), FMOD_OK);
    // With no driver left there is nothing to start, so the device's start count must not move.
    EXPECT_EQ(m_Device.inits.load(), inits);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();

    // The new default device starts.
    m_Device.drivers = 2;
    EXPECT_EQ(AudioManager::systemCallback(system, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr), FMOD_OK);
    // One more start than before the change: the new device is initialised once.
    EXPECT_EQ(m_Device.inits.load(), inits + 1);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();

    // One that cannot start is reported with the kit's text.
    m_Device.initResult = FMOD_ERR_OUTPUT_FORMAT;
    // The error goes back to the kit as the callback's result as well as into the log.
    EXPECT_EQ(AudioManager::systemCallback(system, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr), FMOD_ERR_OUTPUT_FORMAT);
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_TRUE(log.HasLineStartingWith(std::string("Default audio device was changed, but the audio system failed to initialize it (") + FMOD_ErrorString(FMOD_ERR_OUTPUT_FORMAT)
        + "). This may be because the audio device that Korva was started on and the device switched to have different sampling rates or speaker configurations."))
        << log.Text();
    EXPECT_TRUE(log.Contains("switch back to the old device or restart Korva."));
}

TEST_F(AudioManagerTest, ProfilerRecordTakesTheKitsFigures)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    FMOD::Sound* sound = UserSample(48000);
    ASSERT_NE(sound, nullptr);
    // Two channels are taken from the one sound, which is what the voice count of 2 below rests
    // on.
    ASSERT_NE(m_Manager->GetFreeFMODChannel(sound, false), nullptr);
    ASSERT_NE(m_Manager->GetFreeFMODChannel(sound, true), nullptr);
    Advance(4);
    AudioSource* playing = Make<AudioSource>(kAudioSourceClassID);
    AudioSource* paused = Make<AudioSource>(kAudioSourceClassID);
    AudioSource* alsoPaused = Make<AudioSource>(kAudioSourceClassID);
    // The flag chooses the list: one source goes to the playing ones and two to the paused ones,
    // so mixed-up counts would show.
    m_Manager->AddAudioSource(playing, false);
    m_Manager->AddAudioSource(paused, true);
    m_Manager->AddAudioSource(alsoPaused, true);
    // The clip count covers the whole process, so one clip is made here to be sure that it is at
    // least 1.
    Make<AudioClip>(kAudioClipClassID);

    AudioStats stats;
    // Every int starts as -1, so a figure that GetProfilerData leaves out does not pass for a
    // zero.
    memset(&stats, 0xFF, sizeof(stats));
    m_Manager->GetProfilerData(stats);
    float total = 0.0f;
    // The same figures are now asked from the kit directly. No block is mixed in between, so they
    // must match the record.
    m_Manager->GetFMODSystem()->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total);
    int current = 0, peak = 0;
    FMOD_Memory_GetStats(&current, &peak, true);
    unsigned int used = 0;
    FMOD_MEMORY_USAGE_DETAILS details;
    m_Manager->GetFMODSystem()->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &used, &details);

    EXPECT_EQ(stats.playingSources, 1);
    EXPECT_EQ(stats.pausedSources, 2);
    // The kit gives percent and the record keeps tenths of a percent, rounded to the nearest: 1.26
    // becomes 13.
    EXPECT_EQ(stats.audioCPUusage, (int)std::floor(total * 10.0f + 0.5f));
    EXPECT_EQ(stats.audioMemUsage, current);
    EXPECT_EQ(stats.audioMaxMemUsage, peak);
    EXPECT_GE(peak, current);
    EXPECT_EQ(stats.audioVoices, 2);
    EXPECT_EQ(stats.audioClipCount, AudioClip::s_AudioClipCount);
    EXPECT_GE(stats.audioClipCount, 1);
    EXPECT_EQ(stats.audioSourceCount, AudioSource::s_AudioSourceCount);
    EXPECT_GE(stats.audioSourceCount, 3);
    EXPECT_EQ(stats.audioMemDetailsUsage, (int)used);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(stats.audioMemDetails[i], (int)details.values[i]) << i;
    // The 48000 frames of 16-bit mono made above take 96000 bytes of sample data.
    EXPECT_GE(stats.audioMemDetails[FMOD_MEMORY_USAGE_DETAILS::kSampleData], 96000);
    // Nine single figures and the 48 memory details, all of them ints without padding.
    static_assert(sizeof(AudioStats) == 57 * sizeof(int), "the record holds 57 values");
}

TEST_F(AudioManagerTest, KitMemoryGoesThroughTheEngineAllocatorFromAnyThread)
{
    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    MemoryManager& memory = GetMemoryManager();
    const size_t before = memory.GetAllocatedMemory(kMemFMOD);
    EXPECT_GT(before, 0u);
    int kitBytes = 0;
    FMOD_Memory_GetStats(&kitBytes, nullptr, true);
    // The engine's total must cover what the kit counts for itself; a smaller one would mean that
    // some kit memory came from elsewhere.
    EXPECT_GE(before, (size_t)kitBytes);

    // A sound made on a loading thread is counted under the kit's label as well.
    FMOD::Sound* sound = nullptr;
    // 500000 frames of two bytes are the 1000000 bytes expected below.
    std::thread loader([&] { sound = UserSample(500000); });
    loader.join();
    ASSERT_NE(sound, nullptr);
    EXPECT_GE(memory.GetAllocatedMemory(kMemFMOD), before + 1000000u);
    sound->release();
    // Back to exactly the old total, although the sound was made on one thread and released on
    // another.
    EXPECT_EQ(memory.GetAllocatedMemory(kMemFMOD), before);

    bool aligned = true;
    std::thread other([&] {
        // Calls the kit's memory functions directly. Realloc may move the block, so only the grown
        // one is freed; the old pointer serves afterwards just as a number for the alignment
        // check.
        void* block = FMODMemoryAlloc(40, FMOD_MEMORY_NORMAL, "test");
        void* grown = FMODMemoryRealloc(block, 4000, FMOD_MEMORY_NORMAL, "test");
        // Both the small block and the grown one must lie on a 16-byte boundary, so growing may
        // not lose the alignment.
        aligned = ((uintptr_t)block % 16) == 0 && ((uintptr_t)grown % 16) == 0;
        FMODMemoryFree(grown, FMOD_MEMORY_NORMAL, "test");
    });
    other.join();
    EXPECT_TRUE(aligned);
    EXPECT_EQ(memory.GetAllocatedMemory(kMemFMOD), before);
}

TEST_F(AudioManagerTest, AutomaticUpdateModeLooksForARigidbodyUpwards)
{
    Transform* root = Make<Transform>(kTransformClassID);
    Korva::GameObject* top = MakeGameObject("top");
    top->AddComponentInternal(root);
    Korva::GameObject* child = MakeGameObject("child");
    Transform* childTransform = Make<Transform>(kTransformClassID);
    child->AddComponentInternal(childTransform);
    childTransform->SetParent(root, 0);
    // Neither the child nor its parent has a Rigidbody yet, which gives mode 2.
    EXPECT_EQ(m_Manager->GetAutomaticUpdateMode(child), 2);
    // Added to the parent only, so the child's answer can change to 1 only if the search climbs
    // the transform hierarchy.
    top->AddComponentInternal(static_cast<Korva::Component*>(Make<Object>(kRigidbodyClassID)));
    EXPECT_EQ(m_Manager->GetAutomaticUpdateMode(child), 1);
    EXPECT_EQ(m_Manager->GetAutomaticUpdateMode(top), 1);
    // A null object is allowed and answers like one without a Rigidbody.
    EXPECT_EQ(m_Manager->GetAutomaticUpdateMode(nullptr), 2);
}

namespace
{
// Does nothing; it is registered only to learn which slot the callback array hands out.
void ProbeCallback()
{
}
}

TEST_F(AudioManagerTest, ScriptBufferManagerCallbackIsRegisteredOnceAndSizedFromTheKit)
{
    // Fixtures initialise the classes once per test.
    for (int i = 0; i < 8; ++i)
        AudioManager::InitializeClass();
    CallbackArray& callbacks = GlobalCallbacks::Get().willResetManagerContext;
    // The probe's slot shows how full the array is, and it is removed at once to leave no trace.
    // If every InitializeClass added an entry, the classes set up again for each test would in
    // time fill the array.
    const int slot = callbacks.Register(&ProbeCallback);
    callbacks.Unregister(&ProbeCallback);
    EXPECT_LT(slot, (int)CallbackArray::kMaxCallback);

    m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    AudioScriptBufferManager* buffers = m_Manager->GetScriptBufferManager();
    ASSERT_NE(buffers, nullptr);
    // A second request must return the same object, since a new one would lose the buffers of the
    // first.
    EXPECT_EQ(m_Manager->GetScriptBufferManager(), buffers);
    EXPECT_EQ(buffers->GetScriptBufferLength(), 4096u);
    // A 1024-frame block over the six input channels the kit mixes at most.
    EXPECT_EQ(buffers->GetDSPBufferLength(), 1024u * 6u);
}
