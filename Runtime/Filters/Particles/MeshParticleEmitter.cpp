// The mesh emitter's particle set-up: the mesh read in place through strided channels, a vertex
// per particle (in order or at random) or a random point of a random triangle of sub-mesh 0, and
// the start velocity along the scaled mesh's normal.
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Shared by all mesh emitters and separate from the ellipsoid emitter's generator, so neither kind
// disturbs the other's sequence.
Rand gMeshEmitterRand(4);

namespace
{
void ResetRandSeedForMeshParticleEmitter()
{
    // Goes back to the starting seed, so the draws after a level load repeat.
    gMeshEmitterRand.SetSeed(4);
}

// What an unusable mesh reads: one vertex at the emitter's origin.
Vector3f gOriginVertex = Vector3f::zero;

bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    // A repeated index leaves a triangle without area. Strips use such triangles to join pieces,
    // as in 1, 2, 2.
    return a == b || b == c || a == c;
}

// b and a of two draws, folded into the triangle when they leave it.
void TriangleWeights(Rand& random, float& a, float& b)
{
    b = random.GetFloat();
    a = random.GetFloat();
    // Folding keeps the points evenly spread, where clamping would pile them up on an edge. Draws
    // of a = 0.7 and b = 0.6 become 0.3 and 0.4, which leaves 0.3 for the third corner.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
}
}

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_InterpolateTriangles(false)
    , m_Systematic(false)
    , m_MinNormalVelocity(0.0f)
    , m_MaxNormalVelocity(0.0f)
    , m_NextVertex(0)
    , m_RefusedMeshID(0)
{
}

void MeshParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().didLoadLevel.Register(&ResetRandSeedForMeshParticleEmitter);
}

void MeshParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetRandSeedForMeshParticleEmitter);
}

// Only the settings go back to their defaults; the place in the vertex walk and the ID of the
// refused mesh are kept.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

// Checks everything the particle set-up later reads without a bounds check. A refused mesh is
// remembered by its ID, so the error is reported once and not on every call. The caller must
// already have made sure that sub-mesh 0 and its index buffer exist.
bool MeshParticleEmitter::CanReadMesh(const Mesh& mesh)
{
    const VertexData& vertices = mesh.GetVertexData();
    const ChannelInfo& positions = vertices.GetChannel(kShaderChannelVertex);
    const char* fault = nullptr;
    // Positions are read in place as Vector3f, which needs at least three float components.
    if (vertices.GetChannelDataPtr(kShaderChannelVertex) == nullptr || positions.format != kChannelFormatFloat || positions.dimension < 3)
        fault = "has no positions held as floats";
    else
    {
        const uint16_t* indices = mesh.GetSubMeshBuffer16(0);
        const unsigned int indexCount = mesh.GetSubMeshFast(0).indexCount;
        const unsigned int vertexCount = mesh.GetVertexCount();
        // One index past the vertices is enough to refuse the mesh, so the scan stops at the
        // first.
        for (unsigned int i = 0; i < indexCount && fault == nullptr; ++i)
            if (indices[i] >= vertexCount)
                fault = "has an index past its vertices";
    }
    if (fault == nullptr)
    {
        // Forgetting a mesh that has become readable lets a later fault in it be reported again.
        if (m_RefusedMeshID == mesh.GetInstanceID())
            m_RefusedMeshID = 0;
        return true;
    }
    if (m_RefusedMeshID != mesh.GetInstanceID())
    {
        m_RefusedMeshID = mesh.GetInstanceID();
        ErrorStringObject(Format("The mesh '%s' %s; particles start at the emitter instead", mesh.GetName(), fault), this);
    }
    return false;
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localTransform, int firstIndex)
{
    // Returns before any matrix or mesh work when there are no new particles.
    if ((size_t)firstIndex >= particles.size())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;

    Matrix4x4f scaleMatrix;
    scaleMatrix.SetIdentity();
    if (const Transform* transform = GetParticleTransform(*this))
        transform->CalculateTransformMatrixScaleDelta(scaleMatrix);
    // The inverse transpose keeps normals perpendicular under uneven scale. With a scale of (2, 1,
    // 1) the normal (1, 1, 0) becomes (0.5, 1, 0), which is still at right angles to the stretched
    // edge (2, -1, 0).
    Matrix3x3f normalMatrix = localTransform;
    normalMatrix *= scaleMatrix;
    normalMatrix.InvertTranspose();

    // Holds pointers to the locals above and to the arguments, so it must not outlive this call.
    Source source;
    source.velocityOffset = &velocityOffset;
    source.scaleMatrix = &scaleMatrix;
    source.localTransform = &localTransform;
    source.normalMatrix = &normalMatrix;
    source.deltaTime = deltaTime;
    // With a stride of 0 every index reads the same origin vertex, which is what the fallback path
    // relies on.
    source.positions = StrideIterator<Vector3f>(&gOriginVertex, 0);
    source.indices = nullptr;

    const Mesh* mesh = m_Mesh;
    unsigned int indexCount = 0;
    // These checks come first because CanReadMesh uses the sub-mesh and its index buffer without
    // testing them. A mesh that fails here is skipped without an error.
    bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMeshFast(0).indexCount != 0 && mesh->GetVertexData().GetDataPtr() != nullptr
        && mesh->GetSubMeshBuffer16(0) != nullptr;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    if (usable)
    {
        indexCount = mesh->GetSubMeshFast(0).indexCount;
        topology = mesh->GetSubMeshFast(0).topology;
        // Lists of fewer than one triangle and strips of fewer than three indices hold no
        // triangle to pick.
        if (m_InterpolateTriangles && !m_Systematic && (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip))
            usable = indexCount >= 3;
        usable = usable && CanReadMesh(*mesh);
    }

    if (!usable)
    {
        // The particles still get energy and velocity, but they start from the origin vertex.
        for (size_t i = (size_t)firstIndex; i < particles.size(); ++i)
        {
            SetupParticle(0, particles[i], source);
            m_Info.bounds.Encapsulate(particles[i].position);
        }
        return;
    }

    const VertexData& vertices = mesh->GetVertexData();
    source.positions = vertices.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    const ChannelInfo& normals = vertices.GetChannel(kShaderChannelNormal);
    // Normals are optional: without usable ones the normal is zero and the normal velocity adds
    // nothing.
    if (vertices.GetChannelDataPtr(kShaderChannelNormal) != nullptr && normals.format == kChannelFormatFloat && normals.dimension >= 3)
        source.normals = vertices.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    source.indices = mesh->GetSubMeshBuffer16(0);
    const int vertexCount = (int)mesh->GetVertexCount();

    // Where nothing is set up, the new particles keep their zero energy and die at the next
    // animator pass.
    for (size_t i = (size_t)firstIndex; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        if (m_Systematic)
        {
            if (vertexCount == 0)
                return;
            // The position carries over between calls, and the mesh may have fewer vertices by
            // now, so it is brought back into range before use.
            if (m_NextVertex >= vertexCount || m_NextVertex < 0)
                m_NextVertex = 0;
            SetupParticle(m_NextVertex, particle, source);
            // With four vertices, vertex 3 is followed by vertex 0.
            m_NextVertex = m_NextVertex + 1 < vertexCount ? m_NextVertex + 1 : 0;
        }
        else if (m_InterpolateTriangles)
        {
            // The division drops an incomplete triangle at the end: eight indices give two
            // triangles.
            if (topology == kPrimitiveTriangles)
                SetupParticleTri(particle, source, indexCount / 3);
            else if (topology == kPrimitiveTriangleStrip)
                SetupParticleStrip(particle, source, indexCount);
            else
                return;
        }
        else
        {
            // An empty mesh must stop here, because the remainder below would divide by zero.
            if (vertexCount == 0)
                return;
            SetupParticle((int)(gMeshEmitterRand.Get() % (uint32_t)vertexCount), particle, source);
        }
        m_Info.bounds.Encapsulate(particle.position);
    }
}

void MeshParticleEmitter::SetupParticle(int vertex, Particle& particle, const Source& source)
{
    InitParticleEnergy(gMeshEmitterRand, particle, source.deltaTime);
    const Vector3f normal = source.normals.GetPointer() != nullptr ? source.normals[(size_t)vertex] : Vector3f::zero;
    PlaceParticle(particle, source, source.positions[(size_t)vertex], normal);
}

void MeshParticleEmitter::SetupParticleTri(Particle& particle, const Source& source, unsigned int triangleCount)
{
    Rand& random = gMeshEmitterRand;
    InitParticleEnergy(random, particle, source.deltaTime);
    const uint32_t triangle = random.Get() % triangleCount;
    // Triangle 2 starts at index 6 and uses indices 6, 7 and 8.
    const uint16_t* corner = source.indices + 3 * (size_t)triangle;
    PlaceOnTriangle(particle, source, corner[0], corner[1], corner[2]);
}

void MeshParticleEmitter::SetupParticleStrip(Particle& particle, const Source& source, unsigned int indexCount)
{
    Rand& random = gMeshEmitterRand;
    InitParticleEnergy(random, particle, source.deltaTime);
    const uint16_t* indices = source.indices;
    // Each index after the second closes one triangle. SetupParticles has made sure that there are
    // at least three, so the subtraction cannot wrap.
    const uint32_t triangleCount = indexCount - 2;
    auto degenerateAt = [indices](uint32_t k) { return IsDegenerate(indices[k - 2], indices[k - 1], indices[k]); };

    // k is the last corner of the chosen triangle: five indices hold three triangles, and k runs
    // from 2 to 4.
    uint32_t k = 2 + random.Get() % triangleCount;
    // A strip of only degenerate triangles has nothing to pick: after as many redraws as it
    // has triangles the particle is left at the emitter.
    uint32_t redraws = 0;
    while (degenerateAt(k) && redraws < triangleCount)
    {
        k = 2 + random.Get() % triangleCount;
        ++redraws;
        // Walks on from a degenerate pick to the next real triangle. In 0, 1, 2, 2, 3, 4 a pick of
        // k = 3 moves past k = 4 to k = 5, the triangle 2, 3, 4. If the strip ends first, the
        // outer loop draws again.
        while (degenerateAt(k) && k + 1 < indexCount)
            ++k;
    }
    if (degenerateAt(k))
    {
        PlaceParticle(particle, source, Vector3f::zero, Vector3f::zero);
        return;
    }

    // Every second triangle of a strip winds the other way, but that has no effect here: the
    // normal is blended from the vertices, not taken from the order of the corners.
    PlaceOnTriangle(particle, source, indices[k - 2], indices[k - 1], indices[k]);
}

void MeshParticleEmitter::PlaceOnTriangle(Particle& particle, const Source& source, uint16_t i0, uint16_t i1, uint16_t i2)
{
    float a, b;
    TriangleWeights(gMeshEmitterRand, a, b);
    // The three weights add up to 1, so the point stays inside the triangle. The normals below use
    // the same weights and may come out shorter than 1, which PlaceParticle corrects.
    const Vector3f point = source.positions[i0] * b + source.positions[i1] * a + source.positions[i2] * (1.0f - a - b);
    Vector3f normal = Vector3f::zero;
    if (source.normals.GetPointer() != nullptr)
        normal = source.normals[i0] * b + source.normals[i1] * a + source.normals[i2] * (1.0f - a - b);
    PlaceParticle(particle, source, point, normal);
}

// The last step for every mesh particle. The point is scaled first and then turned by
// localTransform, while the normal goes through one matrix that already combines the two.
void MeshParticleEmitter::PlaceParticle(Particle& particle, const Source& source, const Vector3f& point, const Vector3f& normal)
{
    Rand& random = gMeshEmitterRand;
    const Vector3f scaledPoint = source.scaleMatrix->MultiplyPoint3(point);
    Vector3f worldNormal = source.normalMatrix->MultiplyVector3(normal);
    const float squaredLength = SqrMagnitude(worldNormal);
    // A zero normal is left as it is, since dividing by its length would give invalid numbers.
    if (squaredLength != 0.0f)
        worldNormal = worldNormal / std::sqrt(squaredLength);

    particle.position = InterpolatedEmitPosition(random, *source.velocityOffset, source.deltaTime) + source.localTransform->MultiplyVector3(scaledPoint);
    // The speed is drawn even when the normal is zero, so meshes with and without normals use up
    // the same number of draws here.
    const float speed = random.Range(m_MinNormalVelocity, m_MaxNormalVelocity);
    particle.velocity = *source.velocityOffset + worldNormal * speed;
    AddRandomVelocity(random, particle, *source.localTransform);
    FinishParticle(random, particle);
}

IMPLEMENT_CLASS(MeshParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

IMPLEMENT_REGISTER_CLASS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass, nullptr, &MeshParticleEmitter::CleanupClass)
