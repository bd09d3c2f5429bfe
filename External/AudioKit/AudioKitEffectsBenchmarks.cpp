// The kit's low-pass, high-pass and echo units on 1024-frame stereo blocks of noise, each beside a
// plain loop over the same samples: a direct-form I biquad with the same coefficients, and an echo
// on a ring buffer indexed frame by frame.
#include "External/AudioKit/AudioKitEffects.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
const int kEffectBlock = 1024;
const int kEffectRate = 48000;

// The seed is fixed, so every call returns the same samples and a kit unit and its plain loop work
// on identical input.
std::vector<float> EffectNoise()
{
    std::vector<float> block((size_t)kEffectBlock * 2);
    uint32_t noise = 987654321u;
    for (float& sample : block)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; the signed cast
        // then spreads the values over both signs, and the scaling keeps them within -0.5 to 0.5.
        noise = noise * 1664525u + 1013904223u;
        sample = (float)(int32_t)noise / 2147483648.0f * 0.5f;
    }
    return block;
}

void KitUnit(benchmark::State& state, FMOD_DSP_TYPE type, std::vector<float> parameters)
{
    const std::vector<float> noise = EffectNoise();
    std::vector<float> block(noise.size());
    AudioKit::Effect* effect = AudioKit::CreateEffect(type);
    if (effect == nullptr || !effect->Prepare(kEffectRate, 2))
    {
        state.SkipWithError("the unit could not be made");
        return;
    }
    // Process takes a bare pointer with no count, so the short lists are padded with zeros to 16
    // values, enough even for the 14 of the SFX reverb.
    parameters.resize(16, 0.0f);
    for (auto _ : state)
    {
        // Process overwrites the block, so each pass starts from fresh noise; the copy is timed
        // here and in the plain loops alike.
        block = noise;
        effect->Process(parameters.data(), block.data(), kEffectBlock, 2);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    AudioKit::DestroyEffect(effect);
    // Items are frames, not samples: a stereo block counts as 1024, not 2048.
    state.SetItemsProcessed(state.iterations() * kEffectBlock);
}

void PlainBiquad(benchmark::State& state, bool highPass)
{
    const std::vector<float> noise = EffectNoise();
    std::vector<float> block(noise.size());
    const AudioKit::BiquadCoefficients c = highPass ? AudioKit::HighPassCoefficients(2000.0f, 2.0f, kEffectRate) : AudioKit::LowPassCoefficients(2000.0f, 2.0f, kEffectRate);
    // The history is kept per channel and outside the timing loop, so the filter runs on from
    // block to block.
    float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    for (auto _ : state)
    {
        block = noise;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kEffectBlock; ++i)
            {
                float& sample = block[(size_t)i * 2 + channel];
                // Sample is a reference that the output overwrites, so the input is saved first
                // for the history.
                const float x = sample;
                const float y = c.b0 * x + c.b1 * x1[channel] + c.b2 * x2[channel] - c.a1 * y1[channel] - c.a2 * y2[channel];
                // The older value must be shifted before the newer one replaces it.
                x2[channel] = x1[channel];
                x1[channel] = x;
                y2[channel] = y1[channel];
                y1[channel] = y;
                sample = y;
            }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffectBlock);
}

void KitLowPass(benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_LOWPASS, { 2000.0f, 2.0f }); }
void PlainLowPass(benchmark::State& state) { PlainBiquad(state, false); }
void KitHighPass(benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_HIGHPASS, { 2000.0f, 2.0f }); }
void PlainHighPass(benchmark::State& state) { PlainBiquad(state, true); }
void KitEcho(benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_ECHO, { 500.0f, 0.5f, 0.0f, 1.0f, 1.0f }); }

void PlainEcho(benchmark::State& state)
{
    const std::vector<float> noise = EffectNoise();
    std::vector<float> block(noise.size());
    const size_t ringFrames = (size_t)5 * kEffectRate + 1;
    std::vector<float> ring(ringFrames * 2, 0.0f);
    // Half a second, 24000 frames, matches the 500 ms given to the kit's echo.
    const size_t delay = kEffectRate / 2;
    size_t write = 0;
    for (auto _ : state)
    {
        block = noise;
        for (int i = 0; i < kEffectBlock; ++i)
        {
            // Adding the ring's length first keeps the unsigned subtraction from wrapping below
            // zero: with write at 0, read is 240001 - 24000 = 216001.
            const size_t read = (write + ringFrames - delay) % ringFrames;
            for (int channel = 0; channel < 2; ++channel)
            {
                const float x = block[(size_t)i * 2 + channel];
                const float echo = 0.5f * ring[read * 2 + channel];
                // The sum is stored, not the input alone, so an impulse of 1 returns as 0.5, then
                // 0.25.
                ring[write * 2 + channel] = x + echo;
                block[(size_t)i * 2 + channel] = x + echo;
            }
            write = write + 1 == ringFrames ? 0 : write + 1;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffectBlock);
}
}

// For scale, a block of 1024 frames at 48000 Hz lasts about 21333 microseconds.
BENCHMARK(KitLowPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLowPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitHighPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainHighPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitEcho)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainEcho)->Unit(benchmark::kMicrosecond);
