// The velocity-over-lifetime module: its step into the animated velocity, its closed form and
// the reach it adds to the estimated bounds.
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The per-particle factors of x, y and z come from the particle seed plus this.
const uint32_t kVelocityRandomConstant = 0xE0FBD834u;
}

VelocityModule::VelocityModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
{
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    AddCurveVector(x, y, z, kVelocityRandomConstant, particles, from, to, transform, matrix, 1.0f, particles.animatedVelocity.data());
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    const IntegratedCurves3 integrated(x, y, z, false);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        const Vector3f random = GenerateRandom3(particles.randomSeed[i] + kVelocityRandomConstant);
        Vector3f offset = integrated.Evaluate(t, random) * particles.startLifetime[i];
        Vector3f value(Evaluate(x, t, random.x), Evaluate(y, t, random.y), Evaluate(z, t, random.z));
        if (transform)
        {
            offset = matrix.MultiplyVector3(offset);
            value = matrix.MultiplyVector3(value);
        }
        particles.position[i] += offset;
        particles.animatedVelocity[i] += value;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    bounds = CurveReachBounds(x.FindMinMaxIntegrated(), y.FindMinMaxIntegrated(), z.FindMinMaxIntegrated(), maxLifetime, inWorldSpace, localToWorld);
}
