// The ellipsoid emitter's particle set-up: position on the emitter's path plus a point of the
// shell, and velocities from the shared offset, a random ball and the shell's tangents.
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/TimeManager.h"

// All ellipsoid emitters share this generator, so the numbers one emitter gets depend on how many
// the others have drawn before it.
Rand gEllipsoidEmitterRand(3);

namespace
{
void ResetEllipsoidEmitterRand()
{
    // The same seed as at start-up, so the draws after a level load repeat.
    gEllipsoidEmitterRand.SetSeed(3);
}
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Ellipsoid(1.0f, 1.0f, 1.0f)
    , m_MinEmitterRange(0.0f)
{
}

void EllipsoidParticleEmitter::InitializeClass()
{
    // CleanupClass must unregister this same function.
    GlobalCallbacks::Get().didLoadLevel.Register(&ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetEllipsoidEmitterRand);
}

// Particles before firstIndex are left alone, and the bounds grow by the new ones only. Without a
// time manager the frame length is 0.
void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, int firstIndex)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = (size_t)firstIndex; i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, localTransform, deltaTime);
        m_Info.bounds.Encapsulate(particles[i].position);
    }
}

// The steps share one random sequence, so adding, removing or reordering a draw changes this
// particle and every later one.
void EllipsoidParticleEmitter::SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, float deltaTime)
{
    Rand& random = gEllipsoidEmitterRand;
    InitParticleEnergy(random, particle, deltaTime);
    particle.position = InterpolatedEmitPosition(random, velocityOffset, deltaTime);
    // The point stays in the emitter's own axes because the push directions below are derived from
    // it; localTransform is applied to each result separately.
    const Vector3f shapePoint = EllipsoidPoint(random, m_Ellipsoid, true, m_MinEmitterRange);
    particle.position += localTransform.MultiplyVector3(shapePoint);

    particle.velocity = velocityOffset;
    AddRandomVelocity(random, particle, localTransform);
    // Around the emitter's y axis, a second tangent, and outward from the centre.
    const Vector3f around = NormalizeSafe(Vector3f(shapePoint.z, 0.0f, -shapePoint.x));
    const Vector3f across = NormalizeSafe(Vector3f(shapePoint.x, 0.0f, -shapePoint.y));
    const Vector3f outward = NormalizeSafe(shapePoint);
    // For a shape point of (2, 0, 0) around is (0, 0, -1) and outward is (1, 0, 0), so x pushes
    // sideways and z away from the centre. At the centre outward has no direction to take.
    particle.velocity += localTransform.MultiplyVector3(around * m_TangentVelocity.x);
    particle.velocity += localTransform.MultiplyVector3(across * m_TangentVelocity.y);
    particle.velocity += localTransform.MultiplyVector3(outward * m_TangentVelocity.z);
    FinishParticle(random, particle);
}

IMPLEMENT_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

IMPLEMENT_REGISTER_CLASS(EllipsoidParticleEmitter, &EllipsoidParticleEmitter::InitializeClass, nullptr, &EllipsoidParticleEmitter::CleanupClass)
