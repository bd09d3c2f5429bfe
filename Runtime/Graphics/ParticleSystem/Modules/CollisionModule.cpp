// The collision module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>

CollisionModule::CollisionModule()
    : ParticleSystemModule(false)
    , type(kCollisionTypePlanes)
    , dampen(0.0f)
    , bounce(1.0f)
    , energyLossOnCollision(0.0f)
    , minKillSpeed(0.0f)
    , particleRadius(0.01f)
    , collidesWith(0xFFFFFFFFu)
    , quality(0)
    , voxelSize(0.5f)
    , collisionMessages(false)
{
}

void CollisionModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    bounce = std::clamp(bounce, 0.0f, 2.0f);
    energyLossOnCollision = std::clamp(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = std::max(0.01f, particleRadius);
}

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState&)
{
}

void CollisionModule::FreeCache(ParticleSystemState&)
{
}

void CollisionModule::Update(const ParticleSystemReadOnlyState&, ParticleSystemState&, ParticleSystemParticles&, size_t, float)
{
}
