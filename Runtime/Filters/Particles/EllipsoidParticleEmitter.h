// EllipsoidParticleEmitter: the legacy emitter with class ID 15, which starts particles inside an
// ellipsoidal shell around the emitter and pushes them along the shell's tangents and outward.
#pragma once

#include "Runtime/Filters/Particles/ParticleEmitter.h"

// Draws of the ellipsoid set-up; reseeded after every level load.
extern Rand gEllipsoidEmitterRand;

class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    const Vector3f& GetEllipsoid() const { return m_Ellipsoid; }
    void SetEllipsoid(const Vector3f& halfAxes) { m_Ellipsoid = halfAxes; }
    float GetMinEmitterRange() const { return m_MinEmitterRange; }
    void SetMinEmitterRange(float range) { m_MinEmitterRange = range; }

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, int firstIndex) override;

private:
    void SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, float deltaTime);

    Vector3f m_Ellipsoid;
    // The distance from the centre, as a share of the half-axes, is at least its cube root.
    float m_MinEmitterRange;
};

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", (TransferMetaFlags)0x800);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
