// The velocity-clamp module: its defaults and stored-value limits, and the step that damps the
// speed, or each axis, beyond the limit.
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The per-particle factors (magnitude, or x, y and z) come from the particle seed plus this.
const uint32_t kClampVelocityRandomConstant = 0x13371337u;

// Beyond the limit, dampen of the excess goes; the sign stays.
inline float ClampAgainst(float value, float limit, float dampen)
{
    const float size = std::fabs(value);
    if (!(size > limit))
        return value;
    const float clamped = size * (1.0f - dampen) + limit * dampen;
    return value < 0.0f ? -clamped : clamped;
}

template<ParticleSystemCurveEvalMode mode>
void ClampSpeedTpl(const MinMaxCurve& magnitude, float dampen, ParticleSystemParticles& particles, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f total = particles.velocity[i] + particles.animatedVelocity[i];
        const float speed = Magnitude(total);
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        const float random = mode == kCurveEvalConstant ? 0.0f : GenerateRandom(particles.randomSeed[i] + kClampVelocityRandomConstant);
        const float limit = EvaluateInMode<mode>(magnitude, t, random);
        const Vector3f direction = speed > 1e-5f ? total / speed : Vector3f::zero;
        particles.velocity[i] = direction * ClampAgainst(speed, limit, dampen) - particles.animatedVelocity[i];
    }
}
}

ClampVelocityModule::ClampVelocityModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
    , separateAxis(false)
    , dampen(1.0f)
{
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* limit : { &x, &y, &z, &magnitude })
    {
        limit->scalar = std::max(0.0f, limit->scalar);
        limit->RebuildOptimizedCurves();
    }
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to)
{
    if (!separateAxis)
    {
        switch (GetCurveEvalMode(magnitude))
        {
            case kCurveEvalConstant: ClampSpeedTpl<kCurveEvalConstant>(magnitude, dampen, particles, from, to); break;
            case kCurveEvalPolynomial: ClampSpeedTpl<kCurveEvalPolynomial>(magnitude, dampen, particles, from, to); break;
            case kCurveEvalPolynomialRandom: ClampSpeedTpl<kCurveEvalPolynomialRandom>(magnitude, dampen, particles, from, to); break;
            default: ClampSpeedTpl<kCurveEvalKeyframes>(magnitude, dampen, particles, from, to); break;
        }
        return;
    }

    // The limits hold in the module's space: the total velocity is taken there, clamped, and
    // brought back before this step's animated velocity comes off again in simulation space.
    Matrix4x4f toSimulation, toValues;
    const bool transform = GetTransformationMatrices(toSimulation, toValues, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        const Vector3f random = GenerateRandom3(particles.randomSeed[i] + kClampVelocityRandomConstant);
        Vector3f total = particles.velocity[i] + particles.animatedVelocity[i];
        if (transform)
            total = toValues.MultiplyVector3(total);
        total.x = ClampAgainst(total.x, Evaluate(x, t, random.x), dampen);
        total.y = ClampAgainst(total.y, Evaluate(y, t, random.y), dampen);
        total.z = ClampAgainst(total.z, Evaluate(z, t, random.z), dampen);
        if (transform)
            total = toSimulation.MultiplyVector3(total);
        particles.velocity[i] = total - particles.animatedVelocity[i];
    }
}
