// One 1024-frame stereo block of 100 looping mono channels, each read at 1.1 times its rate,
// panned and at its own volume: through the kit's mixer (one System::update on the silent output
// without a clock: the channel pool, the group tree, the mix and the master's history) against a
// plain loop over the same samples (linear interpolation, the pan gains and the sum).
#include "External/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// All of these voices must play at once, so the count stays below the 128 channels passed to init.
const int kMixerChannels = 100;
const int kMixerBlock = 1024;
const int kMixerRate = 48000;
const int kMixerSampleFrames = 48000;
// One block advances a voice by 1024 * 1.1 = 1126.4 sample frames, so most reads fall between two
// samples and really interpolate.
const float kMixerPitch = 1.1f;

struct MixerVoice
{
    std::vector<float> samples;
    float volume;
    float pan;
};

std::vector<MixerVoice> MixerVoices()
{
    std::vector<MixerVoice> voices(kMixerChannels);
    // The fixed seed gives both benchmarks the same samples. The state runs on from voice to
    // voice, so the channels differ from each other.
    uint32_t noise = 12345;
    for (int c = 0; c < kMixerChannels; ++c)
    {
        MixerVoice& voice = voices[c];
        voice.samples.resize(kMixerSampleFrames);
        for (float& sample : voice.samples)
        {
            noise = noise * 1664525u + 1013904223u;
            // The signed reading of the 32 bits divided by 2^31 lands between -1 and 1: 0x40000000
            // gives 0.5.
            sample = (float)(int32_t)noise / 2147483648.0f;
        }
        voice.volume = 0.2f + 0.6f * (float)c / kMixerChannels;
        // Dividing by one less than the count lets the last voice reach the right edge: channel 0
        // gets -1 and channel 99 gets 1.
        voice.pan = -1.0f + 2.0f * (float)c / (kMixerChannels - 1);
    }
    return voices;
}

void KitMixer100Channels(benchmark::State& state)
{
    const std::vector<MixerVoice> voices = MixerVoices();
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    // Output, format and block size have to be chosen before init.
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    system->setSoftwareFormat(kMixerRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 6, FMOD_DSP_RESAMPLER_LINEAR);
    system->setDSPBufferSize(kMixerBlock, 4);
    if (system->init(128, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    for (const MixerVoice& voice : voices)
    {
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = (unsigned int)(voice.samples.size() * sizeof(float));
        info.numchannels = 1;
        info.defaultfrequency = kMixerRate;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        FMOD::Sound* sound = nullptr;
        // Looping keeps the voices sounding however many iterations the benchmark library picks.
        system->createSound(nullptr, FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_2D, &info, &sound);
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0, secondLength = 0;
        // The lock starts at 0 and spans the whole buffer, so it does not wrap and the first part
        // holds all the samples.
        sound->lock(0, info.length, &first, &second, &firstLength, &secondLength);
        memcpy(first, voice.samples.data(), firstLength);
        FMOD::Channel* channel = nullptr;
        // Starting paused puts rate, pan and volume in place before the first frame is mixed.
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setFrequency(kMixerRate * kMixerPitch);
        channel->setPan(voice.pan);
        channel->setVolume(voice.volume);
        channel->setPaused(false);
    }
    for (auto _ : state)
        system->update();
    unsigned int hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    benchmark::DoNotOptimize(lo);
    // An item is one frame of one channel, 102400 per iteration. The plain loop counts the same
    // way, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kMixerChannels * kMixerBlock);
    system->release();
}
BENCHMARK(KitMixer100Channels)->Unit(benchmark::kMicrosecond);

void PlainLoopMixer100Channels(benchmark::State& state)
{
    const std::vector<MixerVoice> voices = MixerVoices();
    std::vector<float> block((size_t)kMixerBlock * 2);
    // Positions carry over between iterations. A float near 48000 has steps of 1/256, too coarse
    // for the fraction, hence double.
    std::vector<double> positions(kMixerChannels, 0.0);
    std::vector<float> left(kMixerChannels), right(kMixerChannels);
    for (int c = 0; c < kMixerChannels; ++c)
    {
        // The same balance gains as the kit's pan.
        left[c] = voices[c].volume * std::fmin(1.0f, 1.0f - voices[c].pan);
        right[c] = voices[c].volume * std::fmin(1.0f, 1.0f + voices[c].pan);
    }
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        for (int c = 0; c < kMixerChannels; ++c)
        {
            const float* samples = voices[c].samples.data();
            double position = positions[c];
            for (int f = 0; f < kMixerBlock; ++f)
            {
                const int index = (int)position;
                // The last frame interpolates towards frame 0, which keeps the loop seamless.
                const int next = index + 1 < kMixerSampleFrames ? index + 1 : 0;
                const float fraction = (float)(position - index);
                const float value = samples[index] + (samples[next] - samples[index]) * fraction;
                block[(size_t)f * 2] += value * left[c];
                block[(size_t)f * 2 + 1] += value * right[c];
                position += kMixerPitch;
                // Subtracting keeps the overshoot: 47999.5 + 1.1 = 48000.6 goes on at 0.6.
                if (position >= kMixerSampleFrames)
                    position -= kMixerSampleFrames;
            }
            positions[c] = position;
        }
        // Together with the clobber this keeps the compiler from dropping the writes to a block
        // nobody reads.
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMixerChannels * kMixerBlock);
}
BENCHMARK(PlainLoopMixer100Channels)->Unit(benchmark::kMicrosecond);
}
