// ParticleAnimator: the engine class with class ID 12 that brings the legacy particles of its
// game object's emitter to life: it ages and removes them, colours them over their life, applies
// damping, forces and a turn of their velocity, grows them, and can destroy the game object once
// its particles have run out.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Random/Rand.h"

// Draws of the random force; reseeded after every level load.
extern Rand gParticleAnimRand;

class ParticleAnimator : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kColorKeys = 5 };
    enum AutodestructState { kAutodestructOff = 0, kAutodestructArmed = 1, kAutodestructSawParticles = 2 };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Called by the emitter of the game object once per frame.
    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;

    void GetColorAnimation(ColorRGBAf colors[kColorKeys]) const;
    void SetColorAnimation(const ColorRGBAf colors[kColorKeys]);

    bool GetDoesAnimateColor() const { return m_DoesAnimateColor; }
    void SetDoesAnimateColor(bool value) { m_DoesAnimateColor = value; }
    const Vector3f& GetWorldRotationAxis() const { return m_WorldRotationAxis; }
    void SetWorldRotationAxis(const Vector3f& value) { m_WorldRotationAxis = value; }
    const Vector3f& GetLocalRotationAxis() const { return m_LocalRotationAxis; }
    void SetLocalRotationAxis(const Vector3f& value) { m_LocalRotationAxis = value; }
    float GetSizeGrow() const { return m_SizeGrow; }
    void SetSizeGrow(float value) { m_SizeGrow = value; }
    const Vector3f& GetRndForce() const { return m_RndForce; }
    void SetRndForce(const Vector3f& value) { m_RndForce = value; }
    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    // Scripts may set any value; only transfers keep it in [0, 1].
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value) { m_Damping = value; }
    bool GetStopSimulation() const { return m_StopSimulation; }
    void SetStopSimulation(bool value) { m_StopSimulation = value; }
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    // Switching it on again re-arms an effect that has already held particles.
    void SetAutodestruct(bool value) { m_Autodestruct = value ? kAutodestructArmed : kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }

private:
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    float m_SizeGrow;
    // Birth ([0]) to death ([4]).
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    int32_t m_Autodestruct;
    bool m_DoesAnimateColor;
    bool m_StopSimulation;
};

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(m_ColorAnimation[0], "colorAnimation[0]", editorFlag);
    transfer.Transfer(m_ColorAnimation[1], "colorAnimation[1]", editorFlag);
    transfer.Transfer(m_ColorAnimation[2], "colorAnimation[2]", editorFlag);
    transfer.Transfer(m_ColorAnimation[3], "colorAnimation[3]", editorFlag);
    transfer.Transfer(m_ColorAnimation[4], "colorAnimation[4]", editorFlag);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", editorFlag);
    transfer.Transfer(m_RndForce, "rndForce", editorFlag);
    transfer.Transfer(m_Force, "force", editorFlag);
    transfer.Transfer(m_Damping, "damping", editorFlag);
    transfer.Transfer(m_StopSimulation, "stopSimulation", kMetaHiddenField);
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
    {
        // Loading it on keeps an effect that has already held particles as it was.
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
    // Every transfer, the remapping one too, keeps the stored share in range.
    m_Damping = m_Damping < 0.0f ? 0.0f : (m_Damping > 1.0f ? 1.0f : m_Damping);
}
