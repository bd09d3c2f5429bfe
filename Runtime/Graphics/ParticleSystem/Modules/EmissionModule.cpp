// The emission module's defaults, stored-value limits and the count of a step.
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// The rate at s seconds into the cycle: a random pair gives its maximum, and below 0 counts as 0.
float EmissionRateAt(const ParticleSystemEmissionData& data, float seconds, float length)
{
    const float rate = Evaluate(data.rate, seconds / length, 1.0f);
    return rate > 0.0f ? std::min(rate, EmissionModule::kMaxEmissionRate) : 0.0f;
}

// The whole particles of n added to the fraction carried over; the rest is carried on.
size_t TakeWholeParticles(ParticleSystemEmissionState& emissionState, float n)
{
    // Rates are bounded, but a NaN or a step long enough would still pass any integer.
    n = n > 0.0f ? std::min(n, (float)ParticleSystem::kMaxParticleCount) : 0.0f;
    emissionState.particleSpacing = n >= 1e-4f ? 1.0f / n : 1.0f;
    emissionState.toEmitAccumulator = std::min(emissionState.toEmitAccumulator + n, (float)ParticleSystem::kMaxParticleCount);
    const int32_t whole = (int32_t)emissionState.toEmitAccumulator;
    emissionState.toEmitAccumulator -= (float)whole;
    return whole > 0 ? (size_t)whole : 0;
}
}

ParticleSystemEmissionData::ParticleSystemEmissionData()
    : m_Type(kEmissionTypeTime)
    , m_BurstCount(0)
{
    for (int i = 0; i < kMaxNumBursts; ++i)
    {
        time[i] = 0.0f;
        cnt[i] = 30;
    }
}

EmissionModule::EmissionModule()
    : ParticleSystemModule(true)
{
}

void EmissionModule::CheckConsistency()
{
    emissionData.rate.scalar = std::max(0.0f, emissionData.rate.scalar);
    emissionData.rate.RebuildOptimizedCurves();
    // The tables hold four bursts: a larger stored count is limited to them.
    emissionData.m_BurstCount = std::min<uint8_t>(emissionData.m_BurstCount, ParticleSystemEmissionData::kMaxNumBursts);
    for (int i = 0; i < emissionData.m_BurstCount; ++i)
        emissionData.time[i] = std::max(0.0f, emissionData.time[i]);
}

void EmissionModule::Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous, const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromT, float toT, float dt, float length)
{
    if (data.m_Type == kEmissionTypeDistance)
    {
        const float n = Magnitude(emitterVelocity) * dt * EmissionRateAt(data, toT, length);
        numContinuous = amount = TakeWholeParticles(emissionState, n);
        return;
    }

    const float t0 = std::max(fromT, 0.0f);
    const float t1 = std::max(toT, 0.0f);
    const bool wrapped = t0 > t1;
    // Each span counts at the rate of its end, as a rectangle.
    float n = wrapped ? EmissionRateAt(data, t1, length) * t1 : 0.0f;
    const float spanEnd = wrapped ? length : t1;
    n += EmissionRateAt(data, spanEnd, length) * (spanEnd - t0);
    numContinuous = TakeWholeParticles(emissionState, n);

    amount = numContinuous;
    const int bursts = std::min<int>(data.m_BurstCount, ParticleSystemEmissionData::kMaxNumBursts);
    for (int i = 0; i < bursts; ++i)
    {
        const float at = data.time[i];
        const bool fires = wrapped ? ((0.0f <= at && at < t1) || (t0 <= at && at < length + 1e-4f)) : (t0 <= at && at < t1);
        if (fires)
            amount += data.cnt[i];
    }
}
