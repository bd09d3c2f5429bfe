// ShapeModule: where new particles start and where they head, from a sphere, hemisphere, cone,
// box or mesh around the emitter; its stored settings and its own random generator.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class Matrix4x4f;
class Mesh;
class Object;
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

// One mesh vertex as the mesh shape emits from it: no normal gives zero, no colour white.
struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct MeshTriangleData
{
    float area;
    // In the mesh's order.
    uint16_t indices[3];
};

enum MeshDistributionMode
{
    // A triangle is picked in proportion to its area.
    kMeshDistributionByArea = 1
};

// Offsets the particle by p (scaled by the emitter, turned by matrix) and heads its velocity
// along d, keeping its speed; randomDirection replaces d by a random unit vector first.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleSystemParticles& particles, size_t i, Vector3f offset, Vector3f direction, Rand& random, bool randomDirection);
// Barycentric weights of a point on one of the triangle's three edges.
Vector3f RandomBarycentricCoordEdge(Rand& random);
// Largest area first.
inline bool CompareMeshTriangleData(const MeshTriangleData& a, const MeshTriangleData& b) { return a.area > b.area; }

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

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
    // The handlers of the mesh's messages: the caches are built again from the mesh, or the mesh
    // is let go.
    void DidModifyMeshData();
    void DidDeleteMesh(ParticleSystem& system);

    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    size_t GetCachedTriangleCount() const { return m_CachedTriangleData.size(); }
    size_t GetCachedVertexCount() const { return m_CachedVertexData.size(); }
    float GetCachedTotalTriangleArea() const { return m_CachedTotalTriangleArea; }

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

private:
    // A point, its normal and tint on the cached mesh, by area; edges or whole triangles.
    template<MeshDistributionMode mode>
    void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool onEdges);
    void StartMesh(ParticleSystemParticles& particles, const Matrix4x4f& matrix, const Vector3f& emitterScale, size_t first);

    Mesh* m_CachedMesh;
    dynamic_array<ParticleSystemEmitterMeshVertex> m_CachedVertexData;
    dynamic_array<MeshTriangleData> m_CachedTriangleData;
    float m_CachedTotalTriangleArea;
    // Payload: the owning system, in the mesh's user list while linked.
    ListNode<Object> m_MeshNode;

public:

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
