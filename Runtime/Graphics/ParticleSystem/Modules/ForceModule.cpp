// The force module: its acceleration step, its closed form and the reach it adds to the
// estimated bounds.
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The per-particle factors of x, y and z come from the particle seed plus this.
const uint32_t kForceRandomConstant = 0x12460F3Bu;
}

ForceModule::ForceModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
    , randomizePerFrame(false)
{
}

void ForceModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    if (!randomizePerFrame)
    {
        AddCurveVector(x, y, z, kForceRandomConstant, particles, from, to, transform, matrix, dt, particles.velocity.data());
        return;
    }
    // Fresh factors every step, from a generator that runs on across particles and steps.
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        const float randomX = forceRandom.GetFloat();
        const float randomY = forceRandom.GetFloat();
        const float randomZ = forceRandom.GetFloat();
        Vector3f force(Evaluate(x, t, randomX), Evaluate(y, t, randomY), Evaluate(z, t, randomZ));
        if (transform)
            force = matrix.MultiplyVector3(force);
        particles.velocity[i] += force * dt;
    }
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    const IntegratedCurves3 velocityGain(x, y, z, false);
    const IntegratedCurves3 offsetGain(x, y, z, true);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float lifetime = particles.startLifetime[i];
        const float t = NormalizedAge(lifetime, particles.lifetime[i]);
        const Vector3f random = GenerateRandom3(particles.randomSeed[i] + kForceRandomConstant);
        Vector3f deltaVelocity = velocityGain.Evaluate(t, random) * lifetime;
        Vector3f deltaPosition = offsetGain.Evaluate(t, random) * (lifetime * lifetime);
        if (transform)
        {
            deltaVelocity = matrix.MultiplyVector3(deltaVelocity);
            deltaPosition = matrix.MultiplyVector3(deltaPosition);
        }
        particles.position[i] += deltaPosition;
        particles.velocity[i] += deltaVelocity;
    }
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    bounds = CurveReachBounds(x.FindMinMaxDoubleIntegrated(), y.FindMinMaxDoubleIntegrated(), z.FindMinMaxDoubleIntegrated(), maxLifetime * maxLifetime, inWorldSpace, localToWorld);
}
