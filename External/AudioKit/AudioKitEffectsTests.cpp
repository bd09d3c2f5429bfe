// Tests of the typed DSP units and the 3D reverbs as heard through OpenAL's loopback device:
// sines through the biquads against the analytic response of the filter they implement, an
// impulse through the echo and through the SFX reverb (its decay measured by Schroeder's
// backward integration), the units' neutral settings, values no unit can play, and a reverb
// weighed by the listener's place between its radii.
#include "External/AudioKit/AudioKitTestSystem.h"

#include <cmath>
#include <complex>

namespace
{
const int kRate = 48000;
const double kPi = 3.14159265358979323846;

AudioKitTestSystem::Options At48k()
{
    AudioKitTestSystem::Options options;
    options.rate = kRate;
    return options;
}

std::vector<float> Sine(double frequency, int frames, float amplitude = 0.5f)
{
    std::vector<float> values((size_t)frames);
    for (int i = 0; i < frames; ++i)
        values[(size_t)i] = amplitude * (float)std::sin(2.0 * kPi * frequency * i / kRate);
    return values;
}

std::vector<float> Impulse(int frames)
{
    std::vector<float> values((size_t)frames, 0.0f);
    values[0] = 1.0f;
    return values;
}

std::vector<float> Left(const std::vector<float>& stereo)
{
    std::vector<float> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[i * 2];
    return left;
}

// The amplitude of the frequency's component in values [from, from + count).
double Amplitude(const std::vector<float>& values, double frequency, size_t from, size_t count)
{
    double s = 0.0, c = 0.0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double phase = 2.0 * kPi * frequency * (double)i / kRate;
        s += values[i] * std::sin(phase);
        c += values[i] * std::cos(phase);
    }
    return 2.0 * std::sqrt(s * s + c * c) / (double)count;
}

// |H| of the textbook second-order low-pass or high-pass (bilinear, Q) at a frequency.
double BiquadResponse(bool highPass, double cutoff, double q, double frequency)
{
    const double w0 = 2.0 * kPi * cutoff / kRate, alpha = std::sin(w0) / (2.0 * q), cw = std::cos(w0);
    const double b0 = highPass ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
    const double b1 = highPass ? -(1.0 + cw) : 1.0 - cw;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * frequency / kRate);
    const std::complex<double> numerator = b0 + b1 * z1 + b0 * z1 * z1;
    const std::complex<double> denominator = (1.0 + alpha) - 2.0 * cw * z1 + (1.0 - alpha) * z1 * z1;
    return std::abs(numerator / denominator);
}

// Plays the values once on a channel of the master group, whose chain holds the units.
std::vector<float> RenderThrough(AudioKitTestSystem& system, const std::vector<float>& values, const std::vector<FMOD::DSP*>& units, int blocks)
{
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    for (FMOD::DSP* unit : units)
        EXPECT_EQ(master->addDSP(unit, nullptr), FMOD_OK);
    FMOD::Sound* sound = system.MakeSample(values, 1, kRate);
    EXPECT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    return Left(system.Render(blocks));
}

typedef std::vector<std::pair<int, float>> Parameters;

FMOD::DSP* Unit(AudioKitTestSystem& system, FMOD_DSP_TYPE type, const Parameters& parameters)
{
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(system->createDSPByType(type, &unit), FMOD_OK);
    for (const auto& parameter : parameters)
        EXPECT_EQ(unit->setParameter(parameter.first, parameter.second), FMOD_OK) << parameter.first;
    return unit;
}

// The reverb time of an impulse response by Schroeder's backward integration: the time the
// energy still to come takes to fall from -5 dB to -35 dB, doubled.
double ReverbTime(const std::vector<float>& response)
{
    std::vector<double> remaining(response.size() + 1, 0.0);
    for (size_t i = response.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double)response[i] * response[i];
    auto crossing = [&](double decibels) {
        const double level = remaining[0] * std::pow(10.0, decibels / 10.0);
        for (size_t i = 0; i < response.size(); ++i)
            if (remaining[i] < level)
                return (double)i / kRate;
        return (double)response.size() / kRate;
    };
    return 2.0 * (crossing(-35.0) - crossing(-5.0));
}

// The response through a band-pass of the centre frequency (a textbook biquad, Q 2).
std::vector<float> Band(const std::vector<float>& values, double centre)
{
    const double w0 = 2.0 * kPi * centre / kRate, alpha = std::sin(w0) / 4.0, cw = std::cos(w0);
    const double a0 = 1.0 + alpha, b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> out(values.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double y = b0 * values[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = values[i], y2 = y1, y1 = y;
        out[i] = (float)y;
    }
    return out;
}

// The SFX reverb's parameters of a room whose tail alone is heard.
Parameters TailOnly(float decay, float hfRatio)
{
    return { { 0, -10000.0f }, { 1, 0.0f }, { 3, decay }, { 4, hfRatio }, { 5, -10000.0f }, { 7, 0.0f }, { 8, 0.0f } };
}
// A unit of a type told the parameters, named for the failure message.
struct UnitCase
{
    const char* name;
    FMOD_DSP_TYPE type;
    Parameters parameters;
};

// A room whose tail alone is heard, with a reverb of it at the origin of radii 10 and 20.
FMOD::Reverb* RoomAtTheOrigin(AudioKitTestSystem& system)
{
    const FMOD_REVERB_PROPERTIES room = { 0, 0, 1.0f, 0, 0, 0, 1.0f, 1.0f, 1.0f, -10000, 0.0f, 0, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F };
    FMOD::Reverb* reverb = nullptr;
    EXPECT_EQ(system->createReverb(&reverb), FMOD_OK);
    const FMOD_VECTOR origin = { 0.0f, 0.0f, 0.0f };
    EXPECT_EQ(reverb->set3DAttributes(&origin, 10.0f, 20.0f), FMOD_OK);
    EXPECT_EQ(reverb->setProperties(&room), FMOD_OK);
    return reverb;
}
}

TEST(AudioKitEffects, BiquadsMatchTheAnalyticResponseAtTenFrequencies)
{
    struct Case
    {
        const char* name;
        FMOD_DSP_TYPE type;
        float cutoff;
        float q;
    };
    const Case cases[] = { { "low-pass", FMOD_DSP_TYPE_LOWPASS, 1200.0f, 2.0f }, { "high-pass", FMOD_DSP_TYPE_HIGHPASS, 2500.0f, 1.0f } };
    const double frequencies[] = { 100, 300, 600, 1000, 1500, 2200, 3300, 5000, 8000, 14000 };
    for (const Case& test : cases)
        for (double frequency : frequencies)
        {
            AudioKitTestSystem system(At48k());
            ASSERT_TRUE(system.IsReady());
            FMOD::DSP* unit = Unit(system, test.type, { { 0, test.cutoff }, { 1, test.q } });
            const std::vector<float> out = RenderThrough(system, Sine(frequency, 24 * 1024), { unit }, 24);
            // The first 0.1 s settles the filter; the next 0.4 s are measured.
            const double measured = Amplitude(out, frequency, 4800, 19200) / 0.5;
            const double expected = BiquadResponse(test.type == FMOD_DSP_TYPE_HIGHPASS, test.cutoff, test.q, frequency);
            EXPECT_NEAR(20.0 * std::log10(measured), 20.0 * std::log10(expected), 0.1) << test.name << " at " << frequency << " Hz";
        }
}

TEST(AudioKitEffects, EchoRepeatsAnImpulseEveryDelayAtTheDecayRatioToTheTapsNumber)
{
    AudioKitTestSystem system(At48k());
    ASSERT_TRUE(system.IsReady());
    FMOD::DSP* echo = Unit(system, FMOD_DSP_TYPE_ECHO, { { 0, 500.0f }, { 1, 0.5f }, { 3, 1.0f }, { 4, 1.0f } });
    const std::vector<float> out = RenderThrough(system, Impulse(1024), { echo }, 100);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const bool tap = i % 24000 == 0;
        const float expected = tap ? std::pow(0.5f, (float)(i / 24000)) : 0.0f;
        ASSERT_FLOAT_EQ(out[i], expected) << "frame " << i;
    }
}

TEST(AudioKitEffects, SfxReverbDecaysInItsDecayTimeAndFasterAtTheHighFrequencyReference)
{
    // A flat room: the whole tail decays in the decay time.
    {
        AudioKitTestSystem system(At48k());
        ASSERT_TRUE(system.IsReady());
        FMOD::DSP* reverb = Unit(system, FMOD_DSP_TYPE_SFXREVERB, TailOnly(1.49f, 1.0f));
        const std::vector<float> out = RenderThrough(system, Impulse(1024), { reverb }, 190);
        EXPECT_NEAR(ReverbTime(out), 1.49, 0.149);
    }
    // With the high-frequency ratio 0.83 the lows keep the decay time and the band at the
    // reference (5000 Hz) dies sooner, near 1.49 × 0.83.
    AudioKitTestSystem system(At48k());
    ASSERT_TRUE(system.IsReady());
    FMOD::DSP* reverb = Unit(system, FMOD_DSP_TYPE_SFXREVERB, TailOnly(1.49f, 0.83f));
    const std::vector<float> out = RenderThrough(system, Impulse(1024), { reverb }, 190);
    const double low = ReverbTime(Band(out, 300.0));
    const double high = ReverbTime(Band(out, 5000.0));
    EXPECT_NEAR(low, 1.49, 0.149);
    EXPECT_LT(high, low * 0.92);
    EXPECT_NEAR(high, 1.49 * 0.83, 0.149 * 0.83);
}

TEST(AudioKitEffects, NeutralSettingsPassTheSoundUnchanged)
{
    const UnitCase cases[] = {
        { "distortion at level 0", FMOD_DSP_TYPE_DISTORTION, { { 0, 0.0f } } },
        { "chorus without wet mixes", FMOD_DSP_TYPE_CHORUS, { { 0, 1.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.0f } } },
        { "echo without wet mix", FMOD_DSP_TYPE_ECHO, { { 3, 1.0f }, { 4, 0.0f } } },
    };
    const std::vector<float> sine = Sine(440.0, 8 * 1024, 0.8f);
    for (const UnitCase& test : cases)
    {
        AudioKitTestSystem system(At48k());
        ASSERT_TRUE(system.IsReady());
        FMOD::DSP* unit = Unit(system, test.type, test.parameters);
        const std::vector<float> out = RenderThrough(system, sine, { unit }, 8);
        for (size_t i = 0; i < sine.size(); ++i)
            ASSERT_EQ(out[i], sine[i]) << test.name << ", frame " << i;
    }
}

TEST(AudioKitEffects, ValuesNoUnitCanPlayAreClampedAndTheMixStaysFinite)
{
    const UnitCase cases[] = {
        { "low-pass above the Nyquist frequency, Q 0", FMOD_DSP_TYPE_LOWPASS, { { 0, 1e9f }, { 1, 0.0f } } },
        { "high-pass at 0 Hz, negative Q", FMOD_DSP_TYPE_HIGHPASS, { { 0, 0.0f }, { 1, -5.0f } } },
        { "echo of no delay and a growing decay", FMOD_DSP_TYPE_ECHO, { { 0, 0.0f }, { 1, 7.0f }, { 4, 3.0f } } },
        { "chorus far past its depth", FMOD_DSP_TYPE_CHORUS, { { 4, 1e6f }, { 6, 50.0f }, { 7, 10.0f } } },
        { "reverb of no decay", FMOD_DSP_TYPE_SFXREVERB, { { 3, 0.0f }, { 4, -1.0f }, { 9, 1000.0f } } },
    };
    for (const UnitCase& test : cases)
    {
        AudioKitTestSystem system(At48k());
        ASSERT_TRUE(system.IsReady());
        FMOD::DSP* unit = Unit(system, test.type, test.parameters);
        // The unit keeps what it was told; only what it plays is clamped.
        float kept = 0.0f;
        unit->getParameter(test.parameters[0].first, &kept, nullptr, 0);
        EXPECT_EQ(kept, test.parameters[0].second) << test.name;
        const std::vector<float> out = RenderThrough(system, Sine(1000.0, 40 * 1024, 1.0f), { unit }, 40);
        for (float value : out)
            ASSERT_TRUE(std::isfinite(value)) << test.name;
    }
    // The kit refuses what is not a number at all.
    AudioKitTestSystem system(At48k());
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &unit), FMOD_OK);
    EXPECT_EQ(unit->setParameter(0, NAN), FMOD_ERR_INVALID_FLOAT);
}

TEST(AudioKitEffects, ThreeDReverbIsWeighedByTheListenersPlaceBetweenItsRadii)
{
    struct Case
    {
        const char* name;
        float listenerX;
        float weight;
    };
    // The reverb sits at the origin with radii 10 and 20.
    const Case cases[] = { { "inside the inner radius", 5.0f, 1.0f }, { "half way", 15.0f, 0.5f }, { "outside the outer radius", 25.0f, 0.0f } };
    std::vector<float> full;
    for (const Case& test : cases)
    {
        AudioKitTestSystem system(At48k());
        ASSERT_TRUE(system.IsReady());
        RoomAtTheOrigin(system);
        const FMOD_VECTOR listener = { test.listenerX, 0.0f, 0.0f };
        system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
        const std::vector<float> out = RenderThrough(system, Impulse(1024), {}, 20);
        // The impulse itself, then only what the reverb returns.
        ASSERT_NEAR(out[0], 1.0f, 1e-6f) << test.name;
        std::vector<float> tail(out.begin() + 1, out.end());
        if (full.empty())
            full = tail;
        double fullEnergy = 0.0;
        for (size_t i = 0; i < tail.size(); ++i)
        {
            ASSERT_NEAR(tail[i], full[i] * test.weight, 1e-6f) << test.name << ", frame " << i + 1;
            fullEnergy += (double)full[i] * full[i];
        }
        EXPECT_GT(fullEnergy, 0.01) << test.name;
    }
}

TEST(AudioKitEffects, ChannelsWithoutReverbSendAndInactiveReverbsAddNothing)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        AudioKitTestSystem system(At48k());
        ASSERT_TRUE(system.IsReady());
        FMOD::Reverb* reverb = RoomAtTheOrigin(system);
        FMOD::Sound* sound = system.MakeSample(Impulse(1024), 1, kRate);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        if (variant == 0)
        {
            const FMOD_REVERB_CHANNELPROPERTIES silent = { 0, -10000, 0, nullptr };
            channel->setReverbProperties(&silent);
        }
        else
            reverb->setActive(false);
        channel->setPaused(false);
        const std::vector<float> out = Left(system.Render(10));
        EXPECT_EQ(out[0], 1.0f);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0.0f) << (variant == 0 ? "room -10000" : "inactive reverb") << ", frame " << i;
    }
}
