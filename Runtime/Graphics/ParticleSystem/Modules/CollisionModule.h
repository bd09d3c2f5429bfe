// CollisionModule: particles bouncing off, sliding along or dying at up to six planes given by
// transforms, or at the world's colliders; its stored settings.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/BitField.h"

class ParticleSystemParticles;
class PlaneColliderCache_dense_hashmap;
class Transform;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleSystemCollisionType
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxNumPlanes = 6 };

    CollisionModule();
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    void CheckConsistency();
    // The planes of this frame, taken into the state on the main thread before the job; FreeCache
    // gives them back after it.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state);
    void FreeCache(ParticleSystemState& state);
    // One collision pass over the particles from first to the end, after they moved by dt.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t first, float dt);

    int32_t type;
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    BitField collidesWith;
    // 0 traces every particle; 1 and 2 share a ray budget (2 only every fifth frame). Not
    // clamped: below 0 acts as 0, above 2 as 1.
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    PPtr<Transform> planes[kMaxNumPlanes];
    // Surfaces remembered by budgeted world collisions; created on first use.
    PlaneColliderCache_dense_hashmap* planeCache;

    DECLARE_SERIALIZE(CollisionModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxNumPlanes] = { "plane0", "plane1", "plane2", "plane3", "plane4", "plane5" };
        TransferModuleBase(transfer);
        TRANSFER(type);
        for (int i = 0; i < kMaxNumPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        TRANSFER(dampen);
        TRANSFER(bounce);
        TRANSFER(energyLossOnCollision);
        TRANSFER(minKillSpeed);
        TRANSFER(particleRadius);
        transfer.Align();
        TRANSFER(collidesWith);
        TRANSFER(quality);
        transfer.Align();
        TRANSFER(voxelSize);
        TRANSFER(collisionMessages);
    }
};
