// The per-particle loops of the modules that run one curve or one gradient over an input (the
// normalized age, or the speed mapped onto 0 to 1): specialised by the curve's evaluation mode or
// the gradient's state, chosen once per call. Included by the module sources only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

// The particle's normalized age.
struct ParticleAgeInput
{
    const ParticleSystemParticles& particles;
    float operator()(size_t i) const { return NormalizedAge(particles.startLifetime[i], particles.lifetime[i]); }
};

// The particle's whole speed mapped by range onto 0 to 1, clamped.
struct ParticleSpeedInput
{
    ParticleSpeedInput(const ParticleSystemParticles& source, const Vector2f& range)
        : particles(source), offsetScale(CalculateInverseLerpOffsetScale(range)) {}
    float operator()(size_t i) const
    {
        const float mapped = Magnitude(particles.velocity[i] + particles.animatedVelocity[i]) * offsetScale.x + offsetScale.y;
        // NaN (a NaN speed) becomes 0 too.
        return mapped > 0.0f ? std::min(mapped, 1.0f) : 0.0f;
    }

    const ParticleSystemParticles& particles;
    Vector2f offsetScale;
};

template<ParticleSystemCurveEvalMode mode, class Input, class Apply>
void ForEachCurveValueTpl(const MinMaxCurve& curve, uint32_t randomConstant, const ParticleSystemParticles& particles, size_t from, size_t to, const Input& input, const Apply& apply)
{
    for (size_t i = from; i < to; ++i)
    {
        if (mode == kCurveEvalConstant)
        {
            apply(i, curve.scalar);
            continue;
        }
        // The keyframe mode blends only random curves.
        const bool drawn = mode == kCurveEvalPolynomialRandom || (mode == kCurveEvalKeyframes && curve.minMaxState == kMinMaxStateRandomCurves);
        const float random = drawn ? GenerateRandom(particles.randomSeed[i] + randomConstant) : 0.0f;
        apply(i, EvaluateInMode<mode>(curve, input(i), random));
    }
}

// apply(i, value) for every particle of [from, to), value being the curve at input(i).
template<class Input, class Apply>
void ForEachCurveValue(const MinMaxCurve& curve, uint32_t randomConstant, const ParticleSystemParticles& particles, size_t from, size_t to, const Input& input, const Apply& apply)
{
    switch (GetCurveEvalMode(curve))
    {
        case kCurveEvalConstant: ForEachCurveValueTpl<kCurveEvalConstant>(curve, randomConstant, particles, from, to, input, apply); break;
        case kCurveEvalPolynomial: ForEachCurveValueTpl<kCurveEvalPolynomial>(curve, randomConstant, particles, from, to, input, apply); break;
        case kCurveEvalPolynomialRandom: ForEachCurveValueTpl<kCurveEvalPolynomialRandom>(curve, randomConstant, particles, from, to, input, apply); break;
        default: ForEachCurveValueTpl<kCurveEvalKeyframes>(curve, randomConstant, particles, from, to, input, apply); break;
    }
}

// Per 8-bit channel (c × (g + 1)) >> 8: white keeps the colour, black clears it.
inline ColorRGBA32 TintColor(ColorRGBA32 color, ColorRGBA32 tint)
{
    return ColorRGBA32((uint8_t)((color.r * (tint.r + 1)) >> 8), (uint8_t)((color.g * (tint.g + 1)) >> 8),
        (uint8_t)((color.b * (tint.b + 1)) >> 8), (uint8_t)((color.a * (tint.a + 1)) >> 8));
}

// Tints colors[from, to) by the gradient at input(i): a plain gradient through its optimized
// table, random gradients through both tables, the rest keyed; the random byte from the particle
// seed plus randomConstant.
template<class Input>
void TintByGradient(const MinMaxGradient& gradient, uint32_t randomConstant, const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t from, size_t to, const Input& input)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    if (gradient.minMaxState == kGradientStateGradient)
    {
        for (size_t i = from; i < to; ++i)
            colors[i] = TintColor(colors[i], EvaluateOptimizedGradient(optimized.max, input(i)));
    }
    else if (gradient.minMaxState == kGradientStateRandomGradients)
    {
        for (size_t i = from; i < to; ++i)
            colors[i] = TintColor(colors[i], EvaluateRandomGradient(optimized, input(i), GenerateRandomByte(particles.randomSeed[i] + randomConstant)));
    }
    else
    {
        for (size_t i = from; i < to; ++i)
            colors[i] = TintColor(colors[i], Evaluate(gradient, input(i), GenerateRandomByte(particles.randomSeed[i] + randomConstant)));
    }
}
