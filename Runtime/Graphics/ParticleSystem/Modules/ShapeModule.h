// ShapeModule: where new particles start and where they head, from a sphere, hemisphere, cone,
// box or mesh around the emitter; its stored settings and its own random generator.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Matrix4x4f;
class Mesh;
class MinMaxAABB;
class ParticleSystemParticles;
struct ParticleSystemState;
class ParticleSystem;
struct ParticleSystemReadOnlyState;

enum ParticleSystemShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeTypeCount = 10
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();

    Rand& GetRandom() { return m_Random; }
    // Seeds the generator with the system's seed, or a fresh global seed when that is 0.
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    void AwakeFromLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState);
    void CheckConsistency();
    // Places the particles from first to the end of the storage on the shape, the matrix taking
    // the shape into simulation space, and heads them away from it; t is not used.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t first, float t);
    // Overwrites the estimated bounds with the reach of the shape and of particles travelling
    // the distance range from it.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f distanceRange) const;
    // The handlers of the mesh's messages; the mesh caches they keep up are the emission's.
    void DidModifyMeshData();
    void DidDeleteMesh(ParticleSystem& system);

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX;
    float boxY;
    float boxZ;
    int32_t placementMode;
    PPtr<Mesh> m_Mesh;
    bool randomDirection;
    Rand m_Random;

    DECLARE_SERIALIZE(ShapeModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferModuleBase(transfer);
        TRANSFER(type);
        TRANSFER(radius);
        TRANSFER(angle);
        TRANSFER(length);
        TRANSFER(boxX);
        TRANSFER(boxY);
        TRANSFER(boxZ);
        TRANSFER(placementMode);
        TRANSFER(m_Mesh);
        TRANSFER(randomDirection);
        transfer.Align();
        // Cones stored before the flag existed always emitted in random directions.
        if (transfer.IsOldVersion(1) && type == kShapeCone)
            randomDirection = true;
    }
};
