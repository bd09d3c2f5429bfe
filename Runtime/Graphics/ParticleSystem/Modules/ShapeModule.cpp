// The shape module's defaults, stored-value limits and seeding.
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

ShapeModule::ShapeModule()
    : ParticleSystemModule(true)
    , type(kShapeCone)
    , radius(1.0f)
    , angle(25.0f)
    , length(5.0f)
    , boxX(1.0f)
    , boxY(1.0f)
    , boxZ(1.0f)
    , placementMode(0)
    , randomDirection(false)
{
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    m_Random.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

void ShapeModule::AwakeFromLoad(ParticleSystem&, const ParticleSystemReadOnlyState& readOnlyState)
{
    ResetSeed(readOnlyState);
}

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, 0, (int32_t)kShapeTypeCount - 1);
    radius = std::max(0.01f, radius);
    angle = std::clamp(angle, 0.0f, 90.0f);
    length = std::max(0.0f, length);
    boxX = std::max(0.0f, boxX);
    boxY = std::max(0.0f, boxY);
    boxZ = std::max(0.0f, boxZ);
    placementMode = std::clamp(placementMode, 0, 2);
}

void ShapeModule::DidModifyMeshData()
{
}

void ShapeModule::DidDeleteMesh(ParticleSystem&)
{
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, const Matrix4x4f&, size_t, float)
{
}

void ShapeModule::CalculateProceduralBounds(MinMaxAABB&, const Vector3f&, Vector2f) const
{
}
