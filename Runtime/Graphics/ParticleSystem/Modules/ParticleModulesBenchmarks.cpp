// The per-particle curve and gradient modules over 100,000 particles of random ages: the velocity
// and size modules in their polynomial modes and the colour module with its optimized gradient
// table, each against the same curves or gradient evaluated per particle by key search. Read
// each pair as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Every benchmark here passes over this many particles per iteration, so a reported time of 500
// microseconds is 5 nanoseconds a particle.
const size_t kModuleBenchmarkParticles = 100000;

// Three keys: still within the optimized form, and a real key search for the baseline.
MinMaxCurve ThreeKeyCurve(float a, float b, float c)
{
    AnimationCurve::Keyframe keys[3] = { AnimationCurve::Keyframe(0.0f, a), AnimationCurve::Keyframe(0.4f, b), AnimationCurve::Keyframe(1.0f, c) };
    // Only the middle key is given a slope; the end keys keep what the Keyframe constructor sets.
    keys[1].inSlope = keys[1].outSlope = 0.5f;
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateCurve;
    curve.maxCurve.Assign(keys, keys + 3);
    curve.minCurve.Assign(keys, keys + 3);
    // The optimized form is derived from the keys, so it is built after both curves are assigned.
    curve.BuildOptimizedCurves();
    return curve;
}

// The colour keys are unevenly spaced and the alpha has its own two keys, so an evaluation has to
// find its place in each list: time 0.45 lies half way between green and blue, with alpha at 0.55.
GradientNEW FourKeyGradient()
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[] = { { ColorRGBAf(1, 0, 0), 0.0f }, { ColorRGBAf(0, 1, 0), 0.3f }, { ColorRGBAf(0, 0, 1), 0.6f }, { ColorRGBAf(1, 1, 1), 1.0f } };
    const GradientNEW::AlphaKey alphas[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    gradient.SetKeys(colors, 4, alphas, 2);
    return gradient;
}

// One set of particles, filled on the first call and shared by all the benchmarks, so both sides
// of a pair see the same ages. The velocity benchmarks add into its animatedVelocity; the size and
// colour ones take it as const and write to arrays of their own.
ParticleSystemParticles& BenchmarkParticles()
{
    static ParticleSystemParticles particles;
    if (particles.array_size() == 0)
    {
        // The fixed seed gives the same ages in every run with the same standard library.
        std::mt19937 random(134);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < kModuleBenchmarkParticles; ++i)
        {
            ParticleSystemParticle particle = ParticleSystemParticle();
            particle.startLifetime = 1.0f + unit(random);
            // The start lifetime is at least 1, so the baselines can divide by it. A start
            // lifetime of 1.5 with a draw of 0.4 leaves 0.6, which is a normalized age of (1.5 -
            // 0.6) / 1.5 = 0.6.
            particle.lifetime = particle.startLifetime * unit(random);
            particle.randomSeed = (uint32_t)random();
            particle.size = 1.0f;
            particle.color = ColorRGBA32(255, 255, 255, 255);
            particles.AddParticle(particle);
        }
    }
    return particles;
}

void BM_ParticleVelocityModulePolynomial(benchmark::State& state)
{
    ParticleSystemParticles& particles = BenchmarkParticles();
    VelocityModule module;
    module.x = ThreeKeyCurve(0.0f, 2.0f, 1.0f);
    module.y = ThreeKeyCurve(1.0f, -1.0f, 3.0f);
    module.z = ThreeKeyCurve(-2.0f, 0.0f, 2.0f);
    // Without the optimized form the module could not run in the mode this benchmark is named for,
    // and the ratio would mislead. After SkipWithError the loop below makes no passes.
    if (!module.x.optimizedValid || !module.y.optimizedValid || !module.z.optimizedValid)
        state.SkipWithError("the curves have no optimized form");
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState systemState;
    for (auto _ : state)
    {
        module.Update(readOnly, systemState, particles, 0, particles.array_size());
        // Nothing reads the velocities afterwards, so this keeps the compiler from dropping the
        // writes as unused.
        benchmark::DoNotOptimize(particles.animatedVelocity.data());
    }
}
BENCHMARK(BM_ParticleVelocityModulePolynomial)->Unit(benchmark::kMicrosecond);

void BM_ParticleVelocityKeySearch(benchmark::State& state)
{
    ParticleSystemParticles& particles = BenchmarkParticles();
    // These keys must stay equal to those of BM_ParticleVelocityModulePolynomial, or the pair no
    // longer compares the same curves.
    const MinMaxCurve x = ThreeKeyCurve(0.0f, 2.0f, 1.0f), y = ThreeKeyCurve(1.0f, -1.0f, 3.0f), z = ThreeKeyCurve(-2.0f, 0.0f, 2.0f);
    for (auto _ : state)
    {
        const size_t count = particles.array_size();
        for (size_t i = 0; i < count; ++i)
        {
            const float t = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
            // Adds rather than assigns, so that the baseline also pays for reading the old
            // velocity.
            particles.animatedVelocity[i] += Vector3f(x.maxCurve.Evaluate(t), y.maxCurve.Evaluate(t), z.maxCurve.Evaluate(t));
        }
        benchmark::DoNotOptimize(particles.animatedVelocity.data());
    }
}
BENCHMARK(BM_ParticleVelocityKeySearch)->Unit(benchmark::kMicrosecond);

void BM_ParticleSizeModulePolynomial(benchmark::State& state)
{
    const ParticleSystemParticles& particles = BenchmarkParticles();
    SizeModule module;
    // The same three keys as in BM_ParticleSizeKeySearch; change both together.
    module.curve = ThreeKeyCurve(0.5f, 2.0f, 0.0f);
    dynamic_array<float> sizes(particles.array_size(), 1.0f, kMemTempAlloc);
    for (auto _ : state)
    {
        // Fresh sizes each pass, so that repeated products never reach denormals.
        std::fill(sizes.begin(), sizes.end(), 1.0f);
        module.Update(particles, sizes.data(), 0, sizes.size());
        benchmark::DoNotOptimize(sizes.data());
    }
}
BENCHMARK(BM_ParticleSizeModulePolynomial)->Unit(benchmark::kMicrosecond);

void BM_ParticleSizeKeySearch(benchmark::State& state)
{
    const ParticleSystemParticles& particles = BenchmarkParticles();
    const MinMaxCurve curve = ThreeKeyCurve(0.5f, 2.0f, 0.0f);
    dynamic_array<float> sizes(particles.array_size(), 1.0f, kMemTempAlloc);
    for (auto _ : state)
    {
        // The refill is timed in both size benchmarks. It adds the same cost to each and so pulls
        // their ratio slightly towards 1.
        std::fill(sizes.begin(), sizes.end(), 1.0f);
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const float t = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
            // The limit at 0 is applied to the curve's value before the product, so a negative
            // curve value would give size 0, not a negative size.
            sizes[i] *= std::max(curve.maxCurve.Evaluate(t), 0.0f);
        }
        benchmark::DoNotOptimize(sizes.data());
    }
}
BENCHMARK(BM_ParticleSizeKeySearch)->Unit(benchmark::kMicrosecond);

void BM_ParticleColorModuleOptimized(benchmark::State& state)
{
    const ParticleSystemParticles& particles = BenchmarkParticles();
    ColorModule module;
    module.gradient.minMaxState = kGradientStateGradient;
    module.gradient.maxGradient = FourKeyGradient();
    // The colours are not refilled between passes, unlike the sizes: their channels are bytes, so
    // repeated products have no denormals to slow them down.
    dynamic_array<ColorRGBA32> colors(particles.array_size(), ColorRGBA32(255, 255, 255, 255), kMemTempAlloc);
    for (auto _ : state)
    {
        module.Update(particles, colors.data(), 0, colors.size());
        benchmark::DoNotOptimize(colors.data());
    }
}
BENCHMARK(BM_ParticleColorModuleOptimized)->Unit(benchmark::kMicrosecond);

void BM_ParticleColorKeySearch(benchmark::State& state)
{
    const ParticleSystemParticles& particles = BenchmarkParticles();
    const GradientNEW gradient = FourKeyGradient();
    dynamic_array<ColorRGBA32> colors(particles.array_size(), ColorRGBA32(255, 255, 255, 255), kMemTempAlloc);
    for (auto _ : state)
    {
        for (size_t i = 0; i < colors.size(); ++i)
        {
            const float t = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
            // Searches the gradient's keys for each particle and tints in place, so each pass
            // starts from the colours the last one left.
            colors[i] = TintColor(colors[i], gradient.Evaluate(t));
        }
        benchmark::DoNotOptimize(colors.data());
    }
}
BENCHMARK(BM_ParticleColorKeySearch)->Unit(benchmark::kMicrosecond);
}
