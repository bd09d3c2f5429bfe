// ParticleEmitter: the abstract engine class with class ID 88, the hub of a legacy particle
// effect. It owns the live particles and their summary, emits them on a timer or in bursts, and
// once per frame hands them to the animator, world collider and renderer of its game object.
// Its subclasses decide where new particles start.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Utilities/LinkedList.h"

class Matrix3x3f;

// Draws of timed emission; reseeded after every level load.
extern Rand gEmitterRand;

class ParticleEmitter : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleEmitter, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    static void InitializeClass();
    static void CleanupClass();

    // The per-frame driver: every active emitter in the order it joined, unless the frame is
    // shorter than 0.0001 s.
    static void UpdateAllParticleSystems();
    // The emitters the driver walks.
    static const List<ParticleEmitter>& GetActiveEmitters();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // One step: emission, then the animator, collider and renderer of the game object.
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    // A burst of count particles set up by the subclass; invDeltaTime 0 inherits no emitter
    // velocity.
    void Emit(unsigned int count, float invDeltaTime);
    // One particle with exactly these values (angles in degrees).
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color, float rotation, float angularVelocity);
    void ClearParticles();
    void ResetEmitterPos();
    void UpdateManagerState(bool active);
    // Logs and copies nothing when the range lies outside the list.
    void ReadParticles(SimpleParticle* destination, int start, int count) const;
    // Replaces the list; records without energy are dropped.
    void WriteParticles(const SimpleParticle* source, int count);

    const ParticleArray& GetParticles() const { return m_ParticleList; }
    // The live list itself: the sorted-billboard renderer reorders it in place.
    ParticleArray& GetParticles() { return m_ParticleList; }
    int GetParticleCount() const { return (int)m_ParticleList.size(); }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_Info; }
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }

    // ---- settings, as the script layer reads and writes them ----
    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    float GetMinSize() const { return m_MinSize; }
    void SetMinSize(float value);
    float GetMaxSize() const { return m_MaxSize; }
    void SetMaxSize(float value);
    float GetMinEnergy() const { return m_MinEnergy; }
    void SetMinEnergy(float value);
    float GetMaxEnergy() const { return m_MaxEnergy; }
    void SetMaxEnergy(float value);
    float GetMinEmission() const { return m_MinEmission; }
    void SetMinEmission(float value);
    float GetMaxEmission() const { return m_MaxEmission; }
    void SetMaxEmission(float value);
    float GetEmitterVelocityScale() const { return m_EmitterVelocityScale; }
    void SetEmitterVelocityScale(float value) { m_EmitterVelocityScale = value; }
    const Vector3f& GetWorldVelocity() const { return m_WorldVelocity; }
    void SetWorldVelocity(const Vector3f& value) { m_WorldVelocity = value; }
    const Vector3f& GetLocalVelocity() const { return m_LocalVelocity; }
    void SetLocalVelocity(const Vector3f& value) { m_LocalVelocity = value; }
    const Vector3f& GetTangentVelocity() const { return m_TangentVelocity; }
    void SetTangentVelocity(const Vector3f& value) { m_TangentVelocity = value; }
    const Vector3f& GetRndVelocity() const { return m_RndVelocity; }
    void SetRndVelocity(const Vector3f& value) { m_RndVelocity = value; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
    bool GetRndRotation() const { return m_RndRotation; }
    void SetRndRotation(bool value) { m_RndRotation = value; }
    float GetAngularVelocity() const { return m_AngularVelocity; }
    void SetAngularVelocity(float value) { m_AngularVelocity = value; }
    float GetRndAngularVelocity() const { return m_RndAngularVelocity; }
    void SetRndAngularVelocity(float value);
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool value) { m_OneShot = value; }

protected:
    // Sets up particles firstIndex to the end of the list and grows the bounds by each.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, int firstIndex) = 0;

    // The start velocity every new particle shares and the emitter's rotation (identity in
    // local space).
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localTransform, float invDeltaTime);
    void InitParticleEnergy(Rand& random, Particle& particle, float deltaTime) const;
    // Where a new particle starts before its shape offset: spread along the emitter's path over
    // the frame and moved on by a random part of it.
    Vector3f InterpolatedEmitPosition(Rand& random, const Vector3f& velocityOffset, float deltaTime) const;
    // Adds the random start velocity, a point of the ellipsoid of half-axes rndVelocity.
    void AddRandomVelocity(Rand& random, Particle& particle, const Matrix3x3f& localTransform) const;
    // The rotation, angular velocity, colour and size of a new particle: what both subclasses
    // finish with.
    void FinishParticle(Rand& random, Particle& particle) const;
    // A uniform point of the ellipsoid of the half-axes, from three draws; with shell set, only
    // between the cube root of innerRange and 1 of the half-axes.
    static Vector3f EllipsoidPoint(Rand& random, const Vector3f& halfAxes, bool shell, float innerRange);

    Vector3f m_CurrentEmitterPosition;
    Vector3f m_PreviousEmitterPosition;
    ParticleArray m_ParticleList;
    PrivateParticleInfo m_Info;
    float m_EmissionRemainder;
    float m_MinSize;
    float m_MaxSize;
    float m_MinEnergy;
    float m_MaxEnergy;
    float m_MinEmission;
    float m_MaxEmission;
    float m_EmitterVelocityScale;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_TangentVelocity;
    Vector3f m_RndVelocity;
    bool m_UseWorldSpace;
    bool m_RndRotation;
    float m_RndAngularVelocity;
    float m_AngularVelocity;
    bool m_Enabled;
    bool m_Emit;
    bool m_OneShot;
    bool m_NeedsPositionReset;
    ListNode<ParticleEmitter> m_ActiveListNode;
};

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the component's own references are remapped: the settings hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHiddenField);
    transfer.Transfer(m_Emit, "m_Emit", editorFlag);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", editorFlag);
    transfer.Transfer(m_MaxSize, "maxSize", editorFlag);
    transfer.Transfer(m_MinEnergy, "minEnergy", editorFlag);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", editorFlag);
    transfer.Transfer(m_MinEmission, "minEmission", editorFlag);
    transfer.Transfer(m_MaxEmission, "maxEmission", editorFlag);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", editorFlag);
    transfer.Transfer(m_LocalVelocity, "localVelocity", editorFlag);
    transfer.Transfer(m_RndVelocity, "rndVelocity", editorFlag);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", editorFlag);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", editorFlag);
    transfer.Transfer(m_RndRotation, "rndRotation", editorFlag);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
    // The first version stored the inherited share of the emitter's velocity 40 times larger.
    if (transfer.IsOldVersion(1))
        m_EmitterVelocityScale /= 40.0f;
}
