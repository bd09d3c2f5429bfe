// MeshParticleEmitter: the legacy emitter with class ID 87, which starts particles on a mesh: at
// vertices chosen at random or one after the other, or at random points of random triangles,
// pushed along the surface normal. The mesh filter of its game object hands it its mesh.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Utilities/StrideIterator.h"

class Matrix4x4f;
class Mesh;

// Draws of the mesh set-up; reseeded after every level load.
extern Rand gMeshEmitterRand;

class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;

    // The mesh particles are emitted from; the game object's mesh filter sets it.
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }

    bool GetInterpolateTriangles() const { return m_InterpolateTriangles; }
    void SetInterpolateTriangles(bool value) { m_InterpolateTriangles = value; }
    bool GetSystematic() const { return m_Systematic; }
    void SetSystematic(bool value) { m_Systematic = value; }
    float GetMinNormalVelocity() const { return m_MinNormalVelocity; }
    void SetMinNormalVelocity(float value) { m_MinNormalVelocity = value; }
    float GetMaxNormalVelocity() const { return m_MaxNormalVelocity; }
    void SetMaxNormalVelocity(float value) { m_MaxNormalVelocity = value; }

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, int firstIndex) override;

private:
    // What one set-up call reads of the mesh, in place, and the matrices it shares.
    struct Source
    {
        const Vector3f* velocityOffset;
        const Matrix4x4f* scaleMatrix;
        const Matrix3x3f* localTransform;
        const Matrix3x3f* normalMatrix;
        float deltaTime;
        StrideIterator<Vector3f> positions;
        // A null pointer without normals.
        StrideIterator<Vector3f> normals;
        const uint16_t* indices;
    };

    void SetupParticle(int vertex, Particle& particle, const Source& source);
    void SetupParticleTri(Particle& particle, const Source& source, unsigned int triangleCount);
    void SetupParticleStrip(Particle& particle, const Source& source, unsigned int indexCount);
    // A uniform point of the triangle, with its normal blended alike.
    void PlaceOnTriangle(Particle& particle, const Source& source, uint16_t i0, uint16_t i1, uint16_t i2);
    // Steps shared by every mode, from a mesh point and a normal still in mesh space.
    void PlaceParticle(Particle& particle, const Source& source, const Vector3f& point, const Vector3f& normal);
    // Whether the mesh can be read at all: positions as floats and every index of sub-mesh 0
    // inside the vertices (logged once per mesh otherwise).
    bool CanReadMesh(const Mesh& mesh);

    bool m_InterpolateTriangles;
    bool m_Systematic;
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;
    int m_NextVertex;
    PPtr<Mesh> m_Mesh;
    // The last mesh refused for its data, so its error is not repeated every frame.
    int m_RefusedMeshID;
};

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
