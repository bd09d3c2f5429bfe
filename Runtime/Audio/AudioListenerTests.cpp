// Tests of the audio listener over the audio kit: the velocity it reports, the step it updates in
// under a rigid body, which of several listeners is heard, and its filters on the effects group
// in component order, read back from the test device against the kit's own effects in that
// order.
#include "Runtime/Audio/AudioListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Checks what a listener hands to the kit and in which order its filters run, with the kit playing
// into a test device. The fixture adds a time manager with a fixed frame length to the audio
// fixture, Listener builds an active game object with ears, and KitListener reads back what the
// kit last received. The filter test compares the device's output with the same samples sent by
// ThroughEffects straight through the kit's effects, and Difference gives the largest deviation.
class AudioListenerTest : public AudioKitFixture
{
protected:
    void SetUp() override
    {
        AudioKitFixture::SetUp();
        m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // Frames of 0.02 s.
        m_Time->SetCaptureFramerate(50);
        // Updated after the frame rate is set, so that the inverse frame time the listener
        // multiplies by is 50 before a test moves anything.
        m_Time->Update();
    }

    void TearDown() override
    {
        // The context lets go of the manager before it is destroyed, so no lookup returns a dead
        // pointer.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        AudioKitFixture::TearDown();
    }

    AudioListener* Listener(const Vector3f& position, Korva::GameObject** holder = nullptr)
    {
        Korva::GameObject* gameObject = MakePlacedGameObject("ears", position);
        AudioListener* listener = Make<AudioListener>(kAudioListenerClassID);
        gameObject->AddComponentInternal(listener);
        if (holder != nullptr)
            *holder = gameObject;
        // Activated last, with the placed transform already there, so the listener starts from the
        // given position and its first velocity counts only later moves.
        gameObject->Activate();
        return listener;
    }

    FMOD_VECTOR KitListener(FMOD_VECTOR* velocity = nullptr)
    {
        FMOD_VECTOR position = {};
        m_Manager->GetFMODSystem()->get3DListenerAttributes(0, &position, velocity, nullptr, nullptr);
        return position;
    }

    TimeManager* m_Time = nullptr;
};

std::vector<float> Sine(int frames)
{
    std::vector<float> values((size_t)frames);
    // A 700 Hz tone at 48000 frames a second with a peak of 0.8.
    for (int i = 0; i < frames; ++i)
        values[(size_t)i] = 0.8f * (float)std::sin(2.0 * 3.14159265358979 * 700.0 * i / 48000.0);
    return values;
}

// The mono values through the kit's effects of the given types and parameters, in that order, as
// a stereo block would pass them.
std::vector<float> ThroughEffects(const std::vector<float>& values, const std::vector<std::pair<FMOD_DSP_TYPE, std::vector<float> > >& effects)
{
    std::vector<float> stereo(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i)
        stereo[i * 2] = stereo[i * 2 + 1] = values[i];
    for (const auto& effect : effects)
    {
        AudioKit::Effect* unit = AudioKit::CreateEffect(effect.first);
        EXPECT_TRUE(unit->Prepare(48000, 2));
        std::vector<float> parameters = effect.second;
        // Process gets a bare pointer without a count, so the parameters not given are filled up
        // with zeros.
        parameters.resize(16, 0.0f);
        // Blocks of 1024 frames, the last one shorter if need be: 4096 values make four calls, and
        // the unit carries its state from one to the next.
        for (size_t at = 0; at < values.size(); at += 1024)
            unit->Process(parameters.data(), stereo.data() + at * 2, (uint32_t)std::min<size_t>(1024, values.size() - at), 2);
        AudioKit::DestroyEffect(unit);
    }
    std::vector<float> left(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        left[i] = stereo[i * 2];
    return left;
}

double Difference(const std::vector<float>& heard, const std::vector<float>& expected)
{
    double worst = 0.0;
    // The loop runs over expected, so heard must be at least as long; extra heard values are
    // ignored.
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, (double)std::fabs(heard[i] - expected[i]));
    return worst;
}
}

TEST_F(AudioListenerTest, ListenerMovedOneUnitInAFrameOfTwoHundredthsReportsFiftyUnitsASecond)
{
    Korva::GameObject* holder = nullptr;
    AudioListener* listener = Listener(Vector3f(0.0f, 0.0f, 0.0f), &holder);
    // Moved after activation, when the last position is already the origin: 1 unit in 0.02 s gives
    // 50 units a second.
    holder->GetComponentT<Transform>()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    listener->Update();
    FMOD_VECTOR velocity = {};
    const FMOD_VECTOR position = KitListener(&velocity);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(velocity.x, 50.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_EQ(listener->GetVelocityUpdateMode(), 2);
}

TEST_F(AudioListenerTest, RigidbodyOnAParentMovesTheListenerInTheFixedStep)
{
    Korva::GameObject* parent = MakeGameObject("body");
    Transform* parentTransform = Make<Transform>(kTransformClassID);
    parent->AddComponentInternal(parentTransform);
    parent->AddComponentInternal(static_cast<Korva::Component*>(Make<Object>(kRigidbodyClassID)));
    parent->Activate();
    Korva::GameObject* holder = nullptr;
    AudioListener* listener = Listener(Vector3f(0.0f, 0.0f, 0.0f), &holder);
    holder->GetComponentT<Transform>()->SetParent(parentTransform);
    parentTransform->SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // The frame update settles the mode on 1 and then pushes nothing, so the kit still has 0 until
    // the fixed step brings 4.
    listener->Update();
    EXPECT_EQ(listener->GetVelocityUpdateMode(), 1);
    EXPECT_EQ(KitListener().x, 0.0f);
    listener->FixedUpdate();
    EXPECT_EQ(KitListener().x, 4.0f);
}

TEST_F(AudioListenerTest, ListenerEnabledLastIsHeardUntilItIsDisabled)
{
    AudioListener* first = Listener(Vector3f(1.0f, 0.0f, 0.0f));
    AudioListener* second = Listener(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Manager->GetAudioListener(), second);
    m_Manager->Update();
    EXPECT_EQ(KitListener().x, 2.0f);
    second->SetEnabled(false);
    m_Manager->Update();
    EXPECT_EQ(KitListener().x, 1.0f);
    // With both off for a moment, the second listener has to join the list again to be heard.
    first->SetEnabled(false);
    second->SetEnabled(true);
    m_Manager->Update();
    EXPECT_EQ(KitListener().x, 2.0f);
}

TEST_F(AudioListenerTest, FiltersJoinTheEffectsGroupInComponentOrderAndWhenAdded)
{
    Korva::GameObject* ears = nullptr;
    Listener(Vector3f(0.0f, 0.0f, 0.0f), &ears);
    AudioLowPassFilter* lowPass = Make<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    lowPass->SetCutoffFrequency(900.0f);
    ears->AddComponentInternal(lowPass);
    AudioDistortionFilter* distortion = Make<AudioDistortionFilter>(kAudioDistortionFilterClassID);
    distortion->SetDistortionLevel(0.8f);
    ears->AddComponentInternal(distortion);

    const std::vector<float> sine = Sine(8192);
    std::vector<int16_t> samples(sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
        samples[i] = (int16_t)std::lrint(sine[i] * 32767.0f);
    // Samples are made with 32767 but come back as sample / 32768, so the reference is built from
    // the rounded values: 0.8 becomes 26214 and then about 0.79999.
    std::vector<float> heardInput(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        heardInput[i] = samples[i] / 32768.0f;
    AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
    const std::vector<uint8_t> wave = MakeWav16(samples, 1, kRate);
    ASSERT_TRUE(clip->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_NONE));
    AudioSource* source = MakeSource("source");
    source->Reset();
    source->SetAudioClip(clip);
    uint64_t start = Clock();
    source->Play();
    // Four blocks cover the 4096 frames compared below; the clip has 8192, so it does not end
    // within them.
    m_Device.Advance(4);
    const std::pair<FMOD_DSP_TYPE, std::vector<float> > low = { FMOD_DSP_TYPE_LOWPASS, { 900.0f, 1.0f } };
    const std::pair<FMOD_DSP_TYPE, std::vector<float> > clip08 = { FMOD_DSP_TYPE_DISTORTION, { 0.8f } };
    const std::vector<float> input(heardInput.begin(), heardInput.begin() + 4096);
    const std::vector<float> heard = LeftFrom(start);
    EXPECT_LT(Difference(heard, ThroughEffects(input, { low, clip08 })), 1e-5);
    // Distortion is not linear, so swapping the two effects changes the sound; this check shows
    // that the comparison above can tell the orders apart.
    EXPECT_GT(Difference(heard, ThroughEffects(input, { clip08, low })), 1e-2);

    // An echo added now comes last, at once.
    source->Stop(true);
    m_Device.Advance(4);
    AudioEchoFilter* echo = Make<AudioEchoFilter>(kAudioEchoFilterClassID);
    // Matches the 20.0 in echo20; the other echo values there have to equal the filter's defaults.
    echo->SetDelay(20);
    ears->AddComponentInternal(echo);
    start = Clock();
    source->Play();
    m_Device.Advance(4);
    // Four silent blocks have let the low-pass settle; the echo line starts empty.
    const std::pair<FMOD_DSP_TYPE, std::vector<float> > echo20 = { FMOD_DSP_TYPE_ECHO, { 20.0f, 0.5f, 0.0f, 1.0f, 1.0f } };
    EXPECT_LT(Difference(LeftFrom(start), ThroughEffects(input, { low, clip08, echo20 })), 1e-5);
}
