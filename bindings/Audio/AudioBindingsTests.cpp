// Tests of what the audio and movie texture internal calls share: the registered names in table
// order, the main-thread check (and the four members that run on any thread), and the class
// test of a wrapper that holds only an instance ID.
#include "bindings/Audio/AudioBindings.h"

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Video/MovieTexture.h"
#include "bindings/Audio/AudioBindingTestFixture.h"

namespace
{
std::vector<std::string> Words(const char* text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Every class's members in registration order, each property's getter before its setter.
const struct { const char* className; const char* members; } kAudioTable[] = {
    { "AudioSettings", "get_driverCaps get_speakerMode set_speakerMode get_dspTime get_outputSampleRate set_outputSampleRate SetDSPBufferSize GetDSPBufferSize" },
    { "AudioClip", "get_length get_samples get_channels get_frequency get_isReadyToPlay GetData SetData Construct_Internal Init_Internal" },
    { "AudioListener", "get_volume set_volume get_pause set_pause get_velocityUpdateMode set_velocityUpdateMode GetOutputDataHelper GetSpectrumDataHelper" },
    { "AudioSource",
        "get_volume set_volume get_pitch set_pitch get_time set_time get_timeSamples set_timeSamples get_clip set_clip Play PlayDelayed PlayScheduled "
        "SetScheduledStartTime SetScheduledEndTime Stop INTERNAL_CALL_Pause get_isPlaying PlayOneShot get_loop set_loop "
        "get_ignoreListenerVolume set_ignoreListenerVolume get_playOnAwake set_playOnAwake get_ignoreListenerPause set_ignoreListenerPause "
        "get_velocityUpdateMode set_velocityUpdateMode get_panLevel set_panLevel get_bypassEffects set_bypassEffects "
        "get_bypassListenerEffects set_bypassListenerEffects get_bypassReverbZones set_bypassReverbZones get_dopplerLevel set_dopplerLevel "
        "get_spread set_spread get_priority set_priority get_mute set_mute get_minDistance set_minDistance get_maxDistance set_maxDistance "
        "get_pan set_pan get_rolloffMode set_rolloffMode GetOutputDataHelper GetSpectrumDataHelper get_minVolume set_minVolume "
        "get_maxVolume set_maxVolume get_rolloffFactor set_rolloffFactor" },
    { "AudioReverbZone",
        "get_minDistance set_minDistance get_maxDistance set_maxDistance get_reverbPreset set_reverbPreset get_room set_room get_roomHF set_roomHF "
        "get_roomLF set_roomLF get_decayTime set_decayTime get_decayHFRatio set_decayHFRatio get_reflections set_reflections "
        "get_reflectionsDelay set_reflectionsDelay get_reverb set_reverb get_reverbDelay set_reverbDelay get_HFReference set_HFReference "
        "get_LFReference set_LFReference get_roomRolloffFactor set_roomRolloffFactor get_diffusion set_diffusion get_density set_density" },
    { "AudioLowPassFilter", "get_cutoffFrequency set_cutoffFrequency get_lowpassResonaceQ set_lowpassResonaceQ" },
    { "AudioHighPassFilter", "get_cutoffFrequency set_cutoffFrequency get_highpassResonaceQ set_highpassResonaceQ" },
    { "AudioDistortionFilter", "get_distortionLevel set_distortionLevel" },
    { "AudioEchoFilter", "get_delay set_delay get_decayRatio set_decayRatio get_dryMix set_dryMix get_wetMix set_wetMix" },
    { "AudioChorusFilter",
        "get_dryMix set_dryMix get_wetMix1 set_wetMix1 get_wetMix2 set_wetMix2 get_wetMix3 set_wetMix3 get_delay set_delay get_rate set_rate "
        "get_depth set_depth get_feedback set_feedback" },
    { "AudioReverbFilter",
        "get_reverbPreset set_reverbPreset get_dryLevel set_dryLevel get_room set_room get_roomHF set_roomHF get_roomRolloff set_roomRolloff "
        "get_decayTime set_decayTime get_decayHFRatio set_decayHFRatio get_reflectionsLevel set_reflectionsLevel get_reflectionsDelay "
        "set_reflectionsDelay get_reverbLevel set_reverbLevel get_reverbDelay set_reverbDelay get_diffusion set_diffusion get_density "
        "set_density get_hfReference set_hfReference get_roomLF set_roomLF get_lFReference set_lFReference" },
    { "Microphone", "Start End get_devices IsRecording GetPosition GetDeviceCaps" },
};

const char kMovieTextureMembers[] =
    "INTERNAL_CALL_Play INTERNAL_CALL_Stop INTERNAL_CALL_Pause get_audioClip get_loop set_loop get_isPlaying get_isReadyToPlay get_duration";

std::vector<std::string> Qualified(const char* className, const char* members)
{
    std::vector<std::string> names;
    for (const std::string& member : Words(members))
        names.push_back(std::string("KorvaEngine.") + className + "::" + member);
    return names;
}

class AudioBindingFrame : public AudioBindingFixture
{
};
}

TEST(AudioBindingRegistration, TheTwoTablesHoldTheMembersClassByClassInOrder)
{
    std::vector<std::string> expected;
    for (const auto& row : kAudioTable)
    {
        const std::vector<std::string> names = Qualified(row.className, row.members);
        expected.insert(expected.end(), names.begin(), names.end());
    }
    ASSERT_EQ(expected.size(), (size_t)kAudioBindingCount);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::string(s_AudioBindings_IcallNames[i]), expected[i]) << "entry " << i;

    const std::vector<std::string> movie = Qualified("MovieTexture", kMovieTextureMembers);
    ASSERT_EQ(movie.size(), (size_t)kMovieTextureBindingCount);
    for (size_t i = 0; i < movie.size(); ++i)
        EXPECT_EQ(std::string(s_MovieTextureBindings_IcallNames[i]), movie[i]) << "entry " << i;
}

TEST_F(AudioBindingFrame, CheckedMembersRaiseOnOtherThreadsWhileTheFourFreeOnesRun)
{
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    source->SetAudioClip(MakeClip(std::vector<int16_t>(4800, 1000)));
    MovieTexture* movie = MakeAsset<MovieTexture>(kMovieTextureClassID);
    LogRecorder log;
    const std::string pause = std::string("INTERNAL_CALL_Pause") + kMainThreadOnlyExplanation;
    const std::string volume = std::string("set_volume") + kMainThreadOnlyExplanation;
    const std::string play = std::string("INTERNAL_CALL_Play") + kMainThreadOnlyExplanation;
    EXPECT_EQ(CallText("SourceCases", "FromOtherThread", { WrapperOf(source), WrapperOf(movie) }),
        "pause=System.ArgumentException(" + pause + ");volume=System.ArgumentException(" + volume + ");moviePlay=System.ArgumentException(" + play
            + ");free=none;dspTime=true;samples=300;position=0");
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> { "INTERNAL_CALL_Pause can only be called from the main thread.",
                                    "set_volume can only be called from the main thread.", "INTERNAL_CALL_Play can only be called from the main thread." }));
    EXPECT_EQ(source->GetVolume(), 1.0f) << "nothing of a refused member runs";
    EXPECT_EQ(source->GetSamplePosition(), 300u);
}

TEST_F(AudioBindingFrame, AnotherThreadFindsASourceOnlyThroughTheWrappersCachedPointer)
{
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    MonoObject* unbound = UnboundWrapper("AudioSource", source->GetInstanceID());
    EXPECT_EQ(CallText("SourceCases", "SamplesOnOtherThread", { unbound }), "System.NullReferenceException()");
    EXPECT_EQ(CallText("SourceCases", "Volume", { unbound }), "1") << "the main thread resolves the instance ID";
}

TEST_F(AudioBindingFrame, AReverbZoneThroughASourceWrapperFailsTheClassTest)
{
    AudioReverbZone* zone = MakeComponent<AudioReverbZone>(kAudioReverbZoneClassID);
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    source->SetVolume(0.25f);
    EXPECT_EQ(CallText("SourceCases", "Volume", { UnboundWrapper("AudioSource", zone->GetInstanceID()) }), "System.NullReferenceException()");
    EXPECT_EQ(CallText("SourceCases", "Volume", { UnboundWrapper("AudioSource", source->GetInstanceID()) }), "0.25");
    const int sourceID = source->GetInstanceID();
    DestroyObjectHighLevel(source->GetGameObjectPtr(), true);
    EXPECT_EQ(CallText("SourceCases", "Volume", { UnboundWrapper("AudioSource", sourceID) }), "System.NullReferenceException()") << "a destroyed source";
}
