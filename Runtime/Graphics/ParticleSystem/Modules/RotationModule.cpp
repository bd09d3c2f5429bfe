// The rotation module: an angular velocity over normalized age added into the rotational speed
// each step, and the rotation gained since birth in closed form.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle factor comes from the particle seed plus this, in the step and the closed form.
const uint32_t kRotationRandomConstant = 0x6AED452Eu;

template<class Pair>
void AddRotationSinceBirth(Pair& pair, ParticleSystemParticles& particles)
{
    pair.Integrate();
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        particles.rotation[i] += particles.startLifetime[i] * pair.EvaluateIntegrated(t, GenerateRandom(particles.randomSeed[i] + kRotationRandomConstant));
    }
}
}

RotationModule::RotationModule()
    : ParticleSystemModule(false)
{
}

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles, size_t from, size_t to)
{
    if (!particles.usesRotationalSpeed)
        return;
    ForEachCurveValue(curve, kRotationRandomConstant, particles, from, to, ParticleAgeInput { particles },
        [&particles](size_t i, float value) { particles.rotationalSpeed[i] += value; });
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& particles)
{
    if (curve.optimizedValid)
    {
        MinMaxOptimizedPolyCurves pair = curve.optimizedCurves;
        AddRotationSinceBirth(pair, particles);
        return;
    }
    MinMaxPolyCurves pair;
    BuildCurves(pair, curve.GetAnimationCurves(), curve.scalar, curve.minMaxState);
    AddRotationSinceBirth(pair, particles);
}
