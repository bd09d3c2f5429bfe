// WorldParticleCollider: the engine class with class ID 76. Once per frame the legacy emitter of
// its game object hands it the particles; it casts one ray along each particle's path of the
// step, and bounces, damps and removes the particles that hit the physics scene.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Utilities/BitField.h"

class WorldParticleCollider : public Korva::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // Called by the emitter of the game object after its animator. A collision handler may
    // destroy this component, the emitter or its game object: the walk then stops at once.
    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    float GetMinKillVelocity() const { return m_MinKillVelocity; }
    void SetMinKillVelocity(float value) { m_MinKillVelocity = value; }
    float GetBounceFactor() const { return m_BounceFactor; }
    void SetBounceFactor(float value) { m_BounceFactor = value; }
    float GetCollisionEnergyLoss() const { return m_CollisionEnergyLoss; }
    void SetCollisionEnergyLoss(float value) { m_CollisionEnergyLoss = value; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    bool GetSendCollisionMessage() const { return m_SendCollisionMessage; }
    void SetSendCollisionMessage(bool send) { m_SendCollisionMessage = send; }

private:
    // Sends the message pair for a bounce off the collider of that ID; false when a handler
    // destroyed this component or the emitter whose particles are being walked.
    bool SendCollisionMessages(int colliderInstanceID, int emitterInstanceID);

    float m_MinKillVelocity;
    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    BitField m_CollidesWith;
    bool m_SendCollisionMessage;
};

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings hold no references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
