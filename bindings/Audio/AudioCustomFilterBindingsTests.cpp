// Tests of script audio filters: a script component with "OnAudioFilterRead" on a source's game
// object is called on the kit's mixer thread with the block of the chain; what it leaves in the
// array is heard, and a disabled component, a script that throws or a block longer than the
// filter array passes the sound unchanged. A source without a clip plays its script filter, a
// component destroyed while the mixer runs its callback waits for it, and the buffer manager
// gives its pinned arrays back.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace AudioCustomFilterBindingsTests
{
namespace
{
const float kLevel = 8192.0f / 32768.0f;

class AudioScriptFilters : public AudioBindingFixture
{
protected:
    void SetUp() override
    {
        AudioBindingFixture::SetUp();
        float gain = 1.0f;
        CallBindingCase("AudioFilterCases", "Reset", { &gain });
    }

    // An active game object with a source of the level clip (none without one) and a script
    // component of the filter class.
    AudioSource* SourceWithScript(const char* filterClass, bool withClip, MonoBehaviour** filter)
    {
        Korva::GameObject* gameObject = Produce<Korva::GameObject>(kGameObjectClassID);
        gameObject->SetName("speaker");
        m_GameObjects.push_back(gameObject->GetInstanceID());
        gameObject->AddComponentInternal(Produce<Transform>(kTransformClassID));
        AudioSource* source = Produce<AudioSource>(kAudioSourceClassID);
        gameObject->AddComponentInternal(source);
        if (withClip)
            source->SetAudioClip(MakeClip(std::vector<int16_t>(48000, 8192)));
        MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass(filterClass, "CoreBindingTests");
        EXPECT_NE(klass, nullptr) << filterClass;
        MonoScript* script = MakeAsset<MonoScript>(kMonoScriptClassID);
        script->Init(klass);
        script->Rebuild(klass);
        MonoBehaviour* behaviour = Produce<MonoBehaviour>(kMonoBehaviourClassID);
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScript(PPtr<MonoScript>(script));
        gameObject->Activate();
        *filter = behaviour;
        return source;
    }

    static std::string Seen() { return CallBindingCaseText("AudioFilterCases", "Seen"); }
    static int Calls() { return CallBindingCaseInt("AudioFilterCases", "Calls"); }

    static void SetGain(float gain)
    {
        CallBindingCase("AudioFilterCases", "Reset", { &gain });
    }

};

// A weak handle of the buffer manager's filter array, taken in a frame of its own so that no
// pointer to the array stays on the caller's stack for the collector to find.
[[gnu::noinline]] uint32_t WeakHandleOfFilterArray(AudioScriptBufferManager& buffers)
{
    unsigned int length = 100;
    ScriptingArrayPtr array = buffers.GetDSPFilterArray(length);
    if (array == nullptr || mono_array_length(array) != 100)
        return 0;
    return mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(array), false);
}

[[gnu::noinline]] void ClearStack()
{
    volatile char junk[16384];
    for (size_t i = 0; i < sizeof(junk); ++i)
        junk[i] = 0;
}
}

TEST_F(AudioScriptFilters, StereoChainHandsTheScriptTheMixersBlockAndHearsWhatItLeaves)
{
    SetGain(0.5f);
    MonoBehaviour* filter = nullptr;
    AudioSource* source = SourceWithScript("GainFilter", true, &filter);
    const uint64_t start = Clock();
    source->Play();
    m_Device.Advance(3);
    EXPECT_EQ(Seen(), "calls=some;length=2048;channels=2;thread=AudioKit Mixer");
    const std::vector<float> left = LeftFrom(start);
    ASSERT_GE(left.size(), 3072u);
    for (size_t i = 0; i < 3072; ++i)
        ASSERT_EQ(left[i], kLevel * 0.5f) << "frame " << i;
}

TEST_F(AudioScriptFilters, DisabledOrThrowingScriptPassesTheSoundUnchanged)
{
    SetGain(0.5f);
    MonoBehaviour* gain = nullptr;
    AudioSource* source = SourceWithScript("GainFilter", true, &gain);
    gain->SetEnabled(false);
    uint64_t start = Clock();
    source->Play();
    m_Device.Advance(2);
    EXPECT_EQ(Calls(), 0);
    EXPECT_EQ(LeftFrom(start)[1500], kLevel);

    MonoBehaviour* throwing = nullptr;
    AudioSource* other = SourceWithScript("ThrowingFilter", true, &throwing);
    source->Stop(true);
    LogRecorder log;
    start = Clock();
    other->Play();
    m_Device.Advance(3);
    const std::vector<float> left = LeftFrom(start);
    ASSERT_GE(left.size(), 3072u);
    for (size_t i = 0; i < 3072; ++i)
        ASSERT_EQ(left[i], kLevel) << "frame " << i;
    other->Stop(true);
    const int calls = Calls();
    int logged = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        logged += entry.text.find("filter failed") != std::string::npos ? 1 : 0;
    EXPECT_GE(calls, 3);
    EXPECT_EQ(logged, calls);
}

TEST_F(AudioScriptFilters, BlockLongerThanTheFilterArrayPassesWhatDoesNotFit)
{
    SetGain(0.5f);
    MonoBehaviour* behaviour = nullptr;
    SourceWithScript("GainFilter", true, &behaviour);
    AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
    ASSERT_NE(filter, nullptr);
    FMOD::DSP* dsp = filter->GetDSP();
    ASSERT_NE(dsp, nullptr);
    const unsigned int capacity = m_Manager->GetScriptBufferManager()->GetDSPBufferLength();
    ASSERT_EQ(capacity, 1024u * 6u);
    // Twice what the array holds, called as the mixer would.
    const unsigned int frames = capacity;
    std::vector<float> in((size_t)frames * 2, 0.5f), out(in.size(), -1.0f);
    FMOD_DSP_STATE state = { reinterpret_cast<FMOD_DSP*>(dsp), filter };
    ASSERT_EQ(AudioCustomFilter::readCallback(&state, in.data(), out.data(), frames, 2, 2), FMOD_OK);
    EXPECT_NE(Seen().find("length=" + std::to_string(capacity) + ";"), std::string::npos) << Seen();
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < capacity ? 0.25f : 0.5f) << "sample " << i;
}

TEST_F(AudioScriptFilters, SourceWithoutAClipPlaysItsScriptFilter)
{
    MonoBehaviour* filter = nullptr;
    AudioSource* source = SourceWithScript("LevelFilter", false, &filter);
    const uint64_t start = Clock();
    source->Play();
    ASSERT_NE(source->GetChannel(), nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(filter->GetAudioCustomFilter()->GetPlayingSource(), source);
    m_Device.Advance(2);
    EXPECT_EQ(LeftFrom(start)[1000], 0.25f);
    source->Stop(true);
    EXPECT_EQ(filter->GetAudioCustomFilter()->GetPlayingSource(), nullptr);
}

TEST_F(AudioScriptFilters, ScriptFilledClipAskingForBytesGetsThatManyFloats)
{
    AudioClip* clip = MakeAsset<AudioClip>(kAudioClipClassID);
    CallBindingCase("AudioFilterCases", "GiveReader", { Scripting::ScriptingWrapperFor(clip) });
    ASSERT_TRUE(clip->CreateUserSound("script", 48000, 1, kRate, false, false));
    std::vector<float> data(2048, 1.0f);
    ASSERT_EQ(AudioClip::ScriptPCMReadCallback(reinterpret_cast<FMOD_SOUND*>(clip->GetSound()), data.data(), 8192), FMOD_OK);
    EXPECT_EQ(CallBindingCaseInt("AudioFilterCases", "ReadLength"), 2048);
}

TEST_F(AudioScriptFilters, DestroyingTheComponentWaitsForTheRunningCallback)
{
    MonoBehaviour* behaviour = nullptr;
    AudioSource* source = SourceWithScript("GainFilter", true, &behaviour);
    // Hold, entered, left.
    static int32_t words[3];
    words[0] = 1, words[1] = 0, words[2] = 0;
    void* address = words;
    CallBindingCase("AudioFilterCases", "HoldAt", { &address });
    source->Play();
    m_Device.Advance(0);
    m_Device.granted += 1;
    ASSERT_TRUE(WaitUntil([] { return __atomic_load_n(&words[1], __ATOMIC_ACQUIRE) == 1; }));
    std::atomic<bool> destroyed { false };
    std::thread release([&] {
        // The callback still runs, so the destruction cannot have ended yet.
        EXPECT_FALSE(destroyed.load());
        __atomic_store_n(&words[0], 0, __ATOMIC_RELEASE);
    });
    DestroyObjectHighLevel(behaviour, true);
    destroyed.store(true);
    release.join();
    EXPECT_EQ(__atomic_load_n(&words[2], __ATOMIC_ACQUIRE), 1);
    void* none = nullptr;
    CallBindingCase("AudioFilterCases", "HoldAt", { &none });
    m_Device.Advance(1);
}

TEST_F(AudioScriptFilters, BufferManagerGivesItsPinnedArraysBackWhenTheKitCloses)
{
    MonoBehaviour* behaviour = nullptr;
    SourceWithScript("GainFilter", true, &behaviour);
    const uint32_t weak = WeakHandleOfFilterArray(*m_Manager->GetScriptBufferManager());
    ASSERT_NE(weak, 0u);
    ClearStack();
    m_Manager->ReloadFMODSounds();
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(mono_gchandle_get_target(weak), nullptr);
    mono_gchandle_free(weak);
    // The component asks for a new unit on the restarted kit, with a new array behind it.
    EXPECT_NE(behaviour->GetDSP(), nullptr);
    unsigned int again = 2048;
    EXPECT_NE(m_Manager->GetScriptBufferManager()->GetDSPFilterArray(again), nullptr);
    EXPECT_EQ(again, 2048u);
}
}
