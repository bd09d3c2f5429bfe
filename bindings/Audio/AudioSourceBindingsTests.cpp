// Tests of AudioSource, AudioClip, AudioListener and AudioSettings as scripts use them, heard on
// the test device at 48000 Hz: Play's delay in samples at 44100 Hz, delays and schedules below
// zero, refused pitches, one-shots without a clip, the retired members, sample access through
// arrays, clips made by scripts, and the output settings that start the audio system again.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioListener.h"

namespace
{
// The helpers build sources and clips whose samples are known in advance, so a test can tell from
// the device's output, or from an array, exactly what was played or copied.
class AudioSourceBindings : public AudioBindingFixture
{
protected:
    // A looping source of a level the device hears as soon as it plays.
    AudioSource* LevelSource()
    {
        AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
        // The constant level makes the first frame played already differ from silence, which lets
        // FirstSound report an exact frame. Looping keeps the source sounding after its 4800
        // samples.
        source->SetAudioClip(MakeClip(std::vector<int16_t>(4800, 1000)));
        source->SetLoop(true);
        return source;
    }

    // A stereo clip whose frame i holds i on the left and -i on the right.
    AudioClip* StereoRamp(int frames)
    {
        // Samples are interleaved, so frame i sits at elements 2i and 2i + 1. The values have to
        // fit int16_t, which limits frames to 32768; the 1000 frames used below end at 999 and
        // -999.
        std::vector<int16_t> samples;
        for (int i = 0; i < frames; ++i)
        {
            samples.push_back((int16_t)i);
            samples.push_back((int16_t)-i);
        }
        return MakeClip(samples, 2);
    }

    // Copies the elements into a vector, so the checks no longer depend on the managed array. The
    // object must be a non-null array of floats: the cast and the element size are taken on trust,
    // and nothing here tests them.
    static std::vector<float> FloatsOf(MonoObject* array)
    {
        MonoArray* values = reinterpret_cast<MonoArray*>(array);
        const float* first = reinterpret_cast<const float*>(mono_array_addr_with_size(values, sizeof(float), 0));
        return std::vector<float>(first, first + mono_array_length(values));
    }

    // Sets the output rate from a script and reads it back there.
    static int SetOutputSampleRate(int rate) { return CallInt("SourceCases", "SetOutputSampleRate", { &rate }); }
};
}

TEST_F(AudioSourceBindings, PlaysDelayCountsSamplesAt44100HzWhateverTheOutputRate)
{
    // The expected frame is the delay times 48000 / 44100: 44100 samples are one second, so sound
    // starts at frame 48000, and 22050 samples start it at 24000. A delay of 0 starts on the very
    // next frame and must not warn.
    const struct { int64_t delay; long firstFrame; bool warned; } cases[] = {
        { 0, 0, false },
        { 44100, 48000, true },
        { 22050, 24000, true },
    };
    for (const auto& row : cases)
    {
        AudioSource* source = LevelSource();
        // Made after the source, so the entries counted below come from the call and the playback
        // and not from building the source.
        LogRecorder log;
        int64_t delay = row.delay;
        // Read before the script runs, because FirstSound counts its frames from this point.
        const uint64_t played = Clock();
        EXPECT_EQ(CallText("SourceCases", "Play", { WrapperOf(source), &delay }), "none");
        // A delay is counted from the next manager update.
        m_Manager->Update();
        // The advance has to reach past frame 48000, the latest start in the table.
        m_Device.Advance(50);
        EXPECT_EQ(FirstSound(played), row.firstFrame) << row.delay;
        // A source still looping would be heard at frame 0 of the next row.
        source->Stop(true);
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        if (!row.warned)
        {
            EXPECT_TRUE(entries.empty()) << row.delay;
            continue;
        }
        // An assertion rather than an expectation, since entries[0] is read right after it.
        ASSERT_EQ(entries.size(), 1u) << row.delay;
        EXPECT_EQ(entries[0].message, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!\n");
        EXPECT_EQ(entries[0].mode, kScriptingWarning);
        EXPECT_EQ(entries[0].instanceID, source->GetInstanceID());
    }
}

TEST_F(AudioSourceBindings, DelaysAndSchedulesBelowZeroStartAtOnce)
{
    AudioSource* delayed = LevelSource();
    // Simply negated, -1 would become the clock time 1.0. The binding turns it into 0 instead.
    float delay = -1.0f;
    uint64_t played = Clock();
    EXPECT_EQ(CallText("SourceCases", "PlayDelayed", { WrapperOf(delayed), &delay }), "none");
    // The manager is not updated before this advance, unlike in the test above: a start without a
    // delay has to be heard straight away.
    m_Device.Advance(1);
    EXPECT_EQ(FirstSound(played), 0) << "no update is needed";
    // The second half listens for a first sound again, so the first source has to be silent by
    // then.
    delayed->Stop(true);

    AudioSource* scheduled = LevelSource();
    double time = -5.0;
    played = Clock();
    EXPECT_EQ(CallText("SourceCases", "PlayScheduled", { WrapperOf(scheduled), &time }), "none");
    // The source must hold 0 and not -5, which would count as a delay of five seconds. The check
    // after this one confirms that no delay was recorded.
    EXPECT_EQ(scheduled->GetScheduledTime(), 0.0);
    EXPECT_FALSE(scheduled->HasScheduledStartDelay());
    m_Device.Advance(1);
    EXPECT_EQ(FirstSound(played), 0);
}

TEST_F(AudioSourceBindings, InfiniteAndNaNPitchesAreRefusedWithAWarning)
{
    const struct { float pitch; const char* warning; } cases[] = {
        { std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!" },
        { -std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!" },
        { std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!" },
    };
    AudioSource* source = LevelSource();
    // A pitch that is neither a refused value nor the 2 set at the end, so reading 1.5 back in
    // each row proves the refused call left it alone. It is exact in binary and prints without
    // rounding.
    source->SetPitch(1.5f);
    for (const auto& row : cases)
    {
        LogRecorder log;
        float pitch = row.pitch;
        EXPECT_EQ(CallText("SourceCases", "SetPitch", { WrapperOf(source), &pitch }), "raised=none;pitch=1.5");
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << row.pitch;
        // The recorded message ends in a line break that the binding's own text does not have.
        EXPECT_EQ(entries[0].message, std::string(row.warning) + "\n");
        EXPECT_EQ(entries[0].mode, kScriptingWarning);
        EXPECT_EQ(entries[0].instanceID, source->GetInstanceID());
    }
    // A finite pitch still gets through after the refusals, so the check turns away only the bad
    // values.
    float pitch = 2.0f;
    EXPECT_EQ(CallText("SourceCases", "SetPitch", { WrapperOf(source), &pitch }), "raised=none;pitch=2");
}

TEST_F(AudioSourceBindings, AOneShotWithoutAClipDoesNothingEvenThroughADestroyedSource)
{
    AudioSource* source = LevelSource();
    AudioSource* gone = MakeComponent<AudioSource>(kAudioSourceClassID);
    // The wrapper is fetched while the source still exists. After the destruction it is a managed
    // object with no native source behind it, the case this test needs.
    MonoObject* goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(gone->GetGameObjectPtr(), true);
    LogRecorder log;
    EXPECT_EQ(CallText("SourceCases", "OneShotWithoutClip", { WrapperOf(source) }), "none");
    EXPECT_EQ(CallText("SourceCases", "OneShotWithoutClip", { goneWrapper }), "none");
    // The count shows that the living source was given no one-shot; the empty log shows that
    // neither call complained.
    EXPECT_EQ(source->GetOneShotCount(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioSourceBindings, RetiredMembersLogOnEveryCallAndLookAtNoSource)
{
    AudioSource* gone = MakeComponent<AudioSource>(kAudioSourceClassID);
    MonoObject* goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(gone->GetGameObjectPtr(), true);
    // The script touches minVolume twice and the other two once each, so four errors are expected,
    // in the order of the calls.
    const std::vector<std::string> errors { "minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.",
        "minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.",
        "maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.",
        "rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead." };
    // The same script runs on a living and on a destroyed source and must give the same answers.
    // The recorder is made inside the loop, so each pass starts with an empty log.
    for (MonoObject* wrapper : { WrapperOf(LevelSource()), goneWrapper })
    {
        LogRecorder log;
        EXPECT_EQ(CallText("SourceCases", "Retired", { wrapper }), "raised=none;first=0;second=0");
        EXPECT_EQ(log.ErrorLines(), errors);
    }
}

TEST_F(AudioSourceBindings, ClipsAreSetAndClearedThroughTheirWrappers)
{
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    AudioClip* clip = MakeClip(std::vector<int16_t>(480, 0));
    clip->SetName("level");
    EXPECT_EQ(CallText("SourceCases", "ClipRoundTrip", { WrapperOf(source), WrapperOf(clip) }), "set=level;cleared=null");
    // Asked of the source directly, so the clearing is proved without relying on the script's
    // getter.
    EXPECT_EQ(source->GetAudioClip(), nullptr);
}

TEST_F(AudioSourceBindings, ArraysCopyWholeFramesInPlaceAndANullArrayNothing)
{
    // The 1000 frames are more than the array can take, so the array's length alone decides where
    // the copy ends.
    AudioClip* clip = StereoRamp(1000);
    int length = 1001;
    const std::vector<float> data = FloatsOf(Call("SourceCases", "GetData", { WrapperOf(clip), &length }));
    ASSERT_EQ(data.size(), 1001u);
    // 1001 floats of a stereo clip are 500 frames: the last element stays as it was.
    EXPECT_EQ(data[0], 0.0f);
    // Element 998 is the left sample of frame 499 and element 999 its right one. A 16-bit value v
    // reads back as v / 32768, which a float holds exactly, so plain equality works.
    EXPECT_EQ(data[998], 499.0f / 32768.0f);
    EXPECT_EQ(data[999], -499.0f / 32768.0f);
    EXPECT_EQ(data[1000], 7.0f);

    LogRecorder log;
    EXPECT_EQ(CallText("SourceCases", "NullArrays", { WrapperOf(clip), WrapperOf(MakeComponent<AudioSource>(kAudioSourceClassID)) }), "none");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioSourceBindings, AClipWithoutChannelsCopiesNothingAndSaysWhy)
{
    LogRecorder log;
    // The first element keeps its 7, so nothing was written. The problem is reported through the
    // log, once for reading and once for writing, and not as an exception.
    EXPECT_EQ(CallText("SourceCases", "DataOfAnEmptyClip"), "raised=none;channels=0;first=7;samples=0");
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "AudioClip.GetData: the clip has no sound, so it has no samples to access.");
    EXPECT_EQ(errors[1], "AudioClip.SetData: the clip has no sound, so it has no samples to access.");
}

TEST_F(AudioSourceBindings, ScriptsMakeClipsTheyFill)
{
    MonoString* name = mono_string_new(mono_domain_get(), "made");
    int frames = 1000, channels = 1, frequency = 48000;
    // The length is 1000 / 48000 = 0.0208 seconds, shown as 0.02. The values 0.5 and -0.25 are
    // exact in binary, so they come back as the same text.
    EXPECT_EQ(CallText("SourceCases", "CreateClip", { name, &frames, &channels, &frequency }),
        "name=made;samples=1000;channels=1;frequency=48000;length=0.02;first=0.5;second=-0.25");
    // The argument list holds pointers, so changing the variable is enough to ask for a clip of no
    // frames.
    frames = 0;
    EXPECT_EQ(CallText("SourceCases", "CreateClip", { name, &frames, &channels, &frequency }),
        "System.ArgumentException(Length of created clip must be larger than 0)");
}

TEST_F(AudioSourceBindings, TheDSPBufferLengthIsClampedAndEveryCallStartsTheKitAgain)
{
    // The length is held between 64 and 4096 while the count passes unchanged: 10 becomes 64 and
    // 10000 becomes 4096. The third row repeats the second to show that even a request that
    // changes nothing starts the kit again.
    const struct { int length; int count; const char* handed; } cases[] = {
        { 10, 4, "64x4" },
        { 10000, 2, "4096x2" },
        { 10000, 2, "4096x2" },
        { 512, 3, "512x3" },
    };
    for (const auto& row : cases)
    {
        // Read anew for each row, so that exactly one start per call is checked, whatever came
        // before.
        const int inits = m_Device.inits.load();
        int length = row.length, count = row.count;
        EXPECT_EQ(CallText("SourceCases", "DSPBufferSize", { &length, &count }), row.handed);
        EXPECT_EQ(m_Device.inits.load(), inits + 1) << row.length << " x " << row.count;
    }
}

TEST_F(AudioSourceBindings, AnOutputRateChangeRebuildsEveryClipAndSourceEvenWhenRefused)
{
    // A clip that a script fills is made again from its own fields.
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    int frames = 48000;
    MonoObject* made = Call("SourceCases", "LevelClip", { &frames });
    ASSERT_NE(made, nullptr);
    // The cached pointer stands for an Object*, so it is cast to that type before it is narrowed
    // to AudioClip*.
    AudioClip* clip = static_cast<AudioClip*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(made)));
    ASSERT_NE(clip, nullptr);
    // The script made this clip, not a helper of the fixture, so its ID has to be put on the
    // fixture's list by hand.
    m_Assets.push_back(clip->GetInstanceID());
    source->SetAudioClip(clip);
    source->Play();
    int inits = m_Device.inits.load();
    LogRecorder log;
    // 48000 is the rate the device already runs at, which makes this the case without a restart.
    EXPECT_EQ(SetOutputSampleRate(48000), 48000);
    EXPECT_EQ(m_Device.inits.load(), inits) << "the current rate starts nothing again";

    EXPECT_EQ(SetOutputSampleRate(44100), 44100);
    // The expected count moves on inside the check, so each later one measures a single further
    // start.
    EXPECT_EQ(m_Device.inits.load(), ++inits);
    EXPECT_EQ(m_Device.initRate.load(), 44100);

    // The rate 1000 is refused, so the script reads 44100, the last rate accepted. The restart
    // still happens, and the clip and the source have to come through it.
    EXPECT_EQ(SetOutputSampleRate(1000), 44100);
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> { "1000Hz is an invalid output samplerate for this platform" }));
    EXPECT_EQ(m_Device.inits.load(), ++inits) << "the kit starts again all the same";
    EXPECT_EQ(m_Device.initRate.load(), 44100) << "with its previous rate";
    EXPECT_NE(clip->GetSound(), nullptr) << "the clip's sound is made again";
    EXPECT_NE(source->GetDryGroup(), nullptr) << "the source's groups are made again";
    // The restart made the sound and the groups afresh, so playback is begun again, and being
    // heard at frame 0 proves that they work.
    source->Play();
    const uint64_t played = Clock();
    m_Device.Advance(1);
    EXPECT_EQ(FirstSound(played), 0);
}

TEST_F(AudioSourceBindings, WithoutAKitTheSettingsAndTheMicrophoneReadZeroAndChangeNothing)
{
    // A manager that has not woken has made no kit.
    StopManager();
    AudioManager* manager = static_cast<AudioManager*>(Object::Produce(kAudioManagerClassID, 0, kMemBaseObject, kCreateOnMainThread));
    // Reset gives the manager its defaults without waking it, so it is registered and can be found
    // but has no FMOD system.
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    ASSERT_EQ(manager->GetFMODSystem(), nullptr);
    LogRecorder log;
    EXPECT_EQ(CallText("SourceCases", "WithoutAKit"), "raised=none;rate=0;dspTime=0;buffer=0x0;devices=0;start=null;recording=false;position=0");
    EXPECT_TRUE(log.Entries().empty());
    // The script sets the listener's volume while no kit exists. The manager itself has to hold
    // the value.
    EXPECT_EQ(manager->GetVolume(), 0.5f) << "the listener volume is kept for the kit to come";
    // The context lets go of the manager before it is destroyed, so the last call finds none
    // rather than a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(manager);
    // And without a manager at all.
    EXPECT_EQ(CallText("SourceCases", "WithoutAKit"), "raised=none;rate=0;dspTime=0;buffer=0x0;devices=0;start=null;recording=false;position=0");
}

TEST_F(AudioSourceBindings, ASpeakerModeOutsideTheKitsTableIsRefusedByTheKit)
{
    int mode = 99;
    LogRecorder log;
    EXPECT_EQ(CallText("SourceCases", "SpeakerModes", { &mode }), "asked=99;device=2");
    // 99 and -4 take different ways to the same result. The high mode is replaced quietly by the
    // device's own, while the negative one reaches the kit, is refused and logs the fallback to
    // stereo.
    EXPECT_TRUE(log.ErrorLines().empty()) << "a mode above the device's falls back to the device's";
    mode = -4;
    EXPECT_EQ(CallText("SourceCases", "SpeakerModes", { &mode }), "asked=-4;device=2");
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> { "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo." }));
    EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr) << "the kit runs in stereo";
}

TEST_F(AudioSourceBindings, TheListenersMembersReachTheManagerAndTheKitRefusesUnknownWindows)
{
    AudioListener* listener = MakeComponent<AudioListener>(kAudioListenerClassID);
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    // A sine at the centre of bin 32 of the 1024-value transform of a 512-bin spectrum.
    std::vector<int16_t> sine(48000);
    // The sine makes 32 full turns in 1024 samples, 1500 Hz at 48000 Hz, so its energy gathers in
    // bin 32 and not between two bins. The amplitude of 32000 stays below the int16_t limit of
    // 32767.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (int16_t)(32000.0 * std::sin(6.283185307179586 * 32.0 * (double)i / 1024.0));
    source->SetAudioClip(MakeClip(sine));
    source->Play();
    // Output has to have been played before the script asks, since output data and spectrum are
    // taken from the latest sound.
    m_Device.Advance(4);
    EXPECT_EQ(CallText("SourceCases", "Listener", { WrapperOf(listener) }),
        "volume=0.25;paused=true;pause=false;mode=17;output=256;badWindow=none;spectrum=0");
    EXPECT_EQ(m_Manager->GetVolume(), 0.25f);
    // The same source is asked twice, and only the window differs: 0 shows the peak, and 99 shows
    // none and still raises nothing.
    int window = 0;
    EXPECT_EQ(CallText("SourceCases", "SourceSpectrum", { WrapperOf(source), &window }), "raised=none;peak=true");
    window = 99;
    EXPECT_EQ(CallText("SourceCases", "SourceSpectrum", { WrapperOf(source), &window }), "raised=none;peak=false");
}
