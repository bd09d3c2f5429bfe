// The shape module: its defaults, stored-value limits and seeding; where new particles start and
// where they head for each shape; the mesh shape's vertex and triangle caches; and the shape's
// reach in the estimated bounds.
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMeshGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A point on the unit circle at a drawn angle; none when it is too short to head anywhere.
Vector2f RandomPointOnUnitCircle(Rand& random)
{
    // Dividing by the measured length takes the rounding of cos and sin out again, so the cone
    // shells start at their radius to float precision.
    const float angle = random.Range(0.0f, kTwoPi);
    const float x = std::cos(angle), y = std::sin(angle);
    const float length = std::sqrt(x * x + y * y);
    return length > 1e-5f ? Vector2f(x / length, y / length) : Vector2f(0.0f, 0.0f);
}

// The channel as a byte from weighted channels of up to three colours.
uint8_t WeightedChannel(float a, float b, float c, const Vector3f& weights)
{
    // The lower bound catches a weight that rounding left just below zero. Red 255, 0, 0 with
    // weights 0.5, 0.25, 0.25 blends to 0.5, which the next line turns into 127.5 + 0.5 = 128.
    const float value = std::max(0.0f, (a / 255.0f) * weights.x + (b / 255.0f) * weights.y + (c / 255.0f) * weights.z);
    // The cap comes before the cast because a float past 255 has no byte to go to. Adding 0.5
    // rounds to the nearest value instead of cutting off.
    return value > 1.0f ? 255 : (uint8_t)(value * 255.0f + 0.5f);
}

// Two draws folded into the triangle: (a, b, 1 − a − b).
Vector3f RandomBarycentricCoord(Rand& random)
{
    // Two even draws fill the unit square. The half beyond the diagonal is mirrored back, which
    // keeps the density even without drawing again: 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3
    // for the third corner.
    float a = random.GetFloat();
    float b = random.GetFloat();
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    return Vector3f(a, b, 1.0f - a - b);
}
}

// Takes an even point inside the triangle and moves it onto an edge chosen by one more draw. The
// edge is chosen without regard to its length.
Vector3f RandomBarycentricCoordEdge(Rand& random)
{
    const Vector3f inside = RandomBarycentricCoord(random);
    const float a = inside.x, b = inside.y, c = inside.z;
    // Each edge takes the weight of the corner across from it, shared by its two ends.
    switch (random.Get() % 3)
    {
        // Splitting the dropped weight in halves keeps the sum at 1: (0.2, 0.6, 0.2) becomes (0.5,
        // 0, 0.5).
        case 0: return Vector3f(a + b * 0.5f, 0.0f, c + b * 0.5f);
        case 1: return Vector3f(0.0f, b + a * 0.5f, c + a * 0.5f);
        default: return Vector3f(a + c * 0.5f, b + c * 0.5f, 0.0f);
    }
}

// Both Start and StartMesh end each particle here. The particle comes in with its speed as the
// length of its velocity, and the position is added to, not replaced.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleSystemParticles& particles, size_t i, Vector3f offset, Vector3f direction, Rand& random, bool randomDirection)
{
    // Draws from the generator only when the flag is set, so switching it changes the later
    // placements for the same seed too.
    if (randomDirection)
        direction = RandomUnitVector(random);
    // A zero direction, as from a mesh without normals, stays zero and leaves the particle with no
    // velocity.
    direction = NormalizeSafe(direction);
    // MultiplyPoint3 includes the matrix's translation, so it is subtracted again and only the
    // turned, scaled offset is added to the particle.
    const Vector3f placed = matrix.MultiplyPoint3(Scale(offset, emitterScale)) - matrix.GetPosition();
    particles.position[i] += placed;
    // The old speed is read before the velocity is overwritten. The direction is not normalized
    // after the matrix, so the speed is kept only by a matrix that does not scale.
    particles.velocity[i] = matrix.MultiplyVector3(direction) * Magnitude(particles.velocity[i]);
    if (!particles.usesAxisOfRotation)
        return;
    // Spun about the direction, or about the offset when the particle heads along z.
    Vector3f axis = Cross(Vector3f::zAxis, direction);
    // For a unit direction this squared length is the squared sine of its angle to z, so 0.01
    // means closer than about 5.7 degrees.
    if ((double)SqrMagnitude(axis) <= 0.01)
        axis = Cross(Vector3f::zAxis, placed);
    // The offset fails as well when it reaches 0.1 or less sideways from z, as for a particle at
    // the very centre.
    if ((double)SqrMagnitude(axis) <= 0.01)
        axis = Vector3f::yAxis;
    // The axis is long enough here: either its squared length passed 0.01 or it is the y axis.
    particles.axisOfRotation[i] = Normalize(axis);
}

// The mesh caches start empty and without a mesh, so a mesh shape emits nothing until
// AwakeFromLoad has run.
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
    , m_CachedMesh(nullptr)
    , m_CachedVertexData(kMemDynamicArray)
    , m_CachedTriangleData(kMemDynamicArray)
    , m_CachedTotalTriangleArea(0.0f)
{
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    // The shape's draws come from this one generator in particle order, so a nonzero seed repeats
    // the same placements.
    m_Random.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

void ShapeModule::AwakeFromLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState)
{
    // The node may still hang in the list of the mesh used before, so it is unlinked before it
    // joins another one.
    m_MeshNode.RemoveFromList();
    m_MeshNode.SetData(&system);
    // A plain pointer that does not follow the mesh's lifetime: DidDeleteMesh has to clear it.
    m_CachedMesh = m_Mesh;
    if (m_CachedMesh != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshNode);
    // The mesh's messages report later changes only, so the first build of the caches is done by
    // hand.
    DidModifyMeshData();
    ResetSeed(readOnlyState);
}

void ShapeModule::CheckConsistency()
{
    // Out-of-range values go to the nearest shape: 12 becomes 9, the cone volume shell. Start
    // would otherwise treat an unknown type as a box.
    type = std::clamp(type, 0, (int32_t)kShapeTypeCount - 1);
    // The sphere shapes use the offset as the direction, so a radius of 0 would leave their
    // particles without a velocity.
    radius = std::max(0.01f, radius);
    // Up to 90 degrees the cosine does not turn negative, so cones do not open backwards.
    angle = std::clamp(angle, 0.0f, 90.0f);
    length = std::max(0.0f, length);
    // A size of 0 is allowed and gives a flat box, or a point when all three are 0.
    boxX = std::max(0.0f, boxX);
    boxY = std::max(0.0f, boxY);
    boxZ = std::max(0.0f, boxZ);
    // 0 places on vertices, 1 on triangle edges, 2 over whole triangles.
    placementMode = std::clamp(placementMode, 0, 2);
}

// ---- the mesh caches ----

void ShapeModule::DidModifyMeshData()
{
    if (m_CachedMesh == nullptr)
    {
        // The area is cleared together with the arrays, so that the getters agree on an empty
        // cache.
        m_CachedVertexData.resize_uninitialized(0);
        m_CachedTriangleData.resize_uninitialized(0);
        m_CachedTotalTriangleArea = 0.0f;
        return;
    }
    const Mesh& mesh = *m_CachedMesh;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Other topologies have no triangles to emit from.
    if (!CopySubMeshTriangles(mesh, indices))
    {
        // Clearing the pointer is what stops the emission, since StartMesh tests it first; the
        // arrays keep their old contents. It stays null until AwakeFromLoad sets it again.
        m_CachedMesh = nullptr;
        return;
    }

    const unsigned int vertexCount = mesh.GetVertexCount();
    // These fill values stand when the mesh lacks the channel: a zero normal gives no direction,
    // and white leaves the particle's colour as it was.
    dynamic_array<Vector3f> positions(vertexCount, Vector3f::zero, kMemTempAlloc);
    dynamic_array<Vector3f> normals(vertexCount, Vector3f::zero, kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(vertexCount, ColorRGBA32(255, 255, 255, 255), kMemTempAlloc);
    mesh.ExtractVertexArray(positions.data());
    if (mesh.GetAvailableChannels() & (1u << kShaderChannelNormal))
        mesh.ExtractNormalArray(normals.data());
    if (mesh.GetAvailableChannels() & (1u << kShaderChannelColor))
        mesh.ExtractColorArray(colors.data());

    m_CachedVertexData.resize_uninitialized(vertexCount);
    for (unsigned int v = 0; v < vertexCount; ++v)
        m_CachedVertexData[v] = { positions[v], normals[v], colors[v] };

    // Meshes from files are not trusted: a triangle reaching past the vertices is left out.
    m_CachedTriangleData.resize_uninitialized(0);
    // The sum is built up again below, so without this the area of the previous build would be
    // counted in.
    m_CachedTotalTriangleArea = 0.0f;
    size_t dropped = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Has to come before the positions are read with these indices. GetPositionMesh relies on
        // it too and looks the vertices up without a check.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
        {
            ++dropped;
            continue;
        }
        const float area = TriangleArea3D(positions[a], positions[b], positions[c]);
        // Triangles of zero area are kept, so a mesh collapsed to points still has something to
        // emit from.
        m_CachedTriangleData.push_back({ area, { a, b, c } });
        m_CachedTotalTriangleArea += area;
    }
    // One message covers the whole build, however many triangles were dropped, and it is logged
    // with the owning system.
    if (dropped > 0)
        ErrorStringObject(Format("Mesh '%s' has %zu triangles with indices beyond its %u vertices; the particle shape leaves them out", mesh.GetName(), dropped, vertexCount), m_MeshNode.GetData());
    // With the largest areas in front, the walk in GetPositionMesh tends to end after a few
    // triangles.
    std::sort(m_CachedTriangleData.begin(), m_CachedTriangleData.end(), CompareMeshTriangleData);
}

void ShapeModule::DidDeleteMesh(ParticleSystem&)
{
    // The caches stay as they are; nothing reads them without the mesh.
    m_CachedMesh = nullptr;
    // The list belongs to a mesh that is going away, so the node must not stay in it.
    m_MeshNode.RemoveFromList();
}

// ---- emission ----

template<MeshDistributionMode mode>
void ShapeModule::GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool onEdges)
{
    static_assert(mode == kMeshDistributionByArea, "triangles are only picked by area");
    // Needs at least one triangle, which StartMesh has checked. With areas 1.5 and 0.5 the target
    // lies in 0 to 2: 1.2 picks the first, 1.7 the second, so the first gets three quarters of the
    // particles.
    const float target = m_Random.Range(0.0f, m_CachedTotalTriangleArea);
    // Stands if rounding leaves the sum just short of the target: the total was added up before
    // the sort, in another order.
    const MeshTriangleData* chosen = &m_CachedTriangleData[0];
    float sum = 0.0f;
    for (const MeshTriangleData& triangle : m_CachedTriangleData)
    {
        sum += triangle.area;
        // With a total area of 0 the target is 0 as well, and the equality lets the first triangle
        // be taken.
        if (sum >= target)
        {
            chosen = &triangle;
            break;
        }
    }
    const Vector3f weights = onEdges ? RandomBarycentricCoordEdge(m_Random) : RandomBarycentricCoord(m_Random);
    const ParticleSystemEmitterMeshVertex& a = m_CachedVertexData[chosen->indices[0]];
    const ParticleSystemEmitterMeshVertex& b = m_CachedVertexData[chosen->indices[1]];
    const ParticleSystemEmitterMeshVertex& c = m_CachedVertexData[chosen->indices[2]];
    position = a.position * weights.x + b.position * weights.y + c.position * weights.z;
    // The blend is not of unit length, and opposite normals may cancel out; EmitterStoreData
    // normalizes it.
    normal = a.normal * weights.x + b.normal * weights.y + c.normal * weights.z;
    color = ColorRGBA32(WeightedChannel(a.color.r, b.color.r, c.color.r, weights), WeightedChannel(a.color.g, b.color.g, c.color.g, weights),
        WeightedChannel(a.color.b, b.color.b, c.color.b, weights), WeightedChannel(a.color.a, b.color.a, c.color.a, weights));
}

void ShapeModule::StartMesh(ParticleSystemParticles& particles, const Matrix4x4f& matrix, const Vector3f& emitterScale, size_t first)
{
    // A missing mesh, or one without triangles, emits nothing (also in vertex mode).
    if (m_CachedMesh == nullptr || m_CachedVertexData.empty() || m_CachedTriangleData.empty())
        return;
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f position, normal;
        ColorRGBA32 tint;
        if (placementMode == 0)
        {
            // Each vertex is equally likely, whatever the area around it, so densely modelled
            // parts emit more. The caller's empty check keeps the modulo from dividing by zero.
            const ParticleSystemEmitterMeshVertex& vertex = m_CachedVertexData[m_Random.Get() % m_CachedVertexData.size()];
            position = vertex.position;
            normal = vertex.normal;
            tint = vertex.color;
        }
        else
            GetPositionMesh<kMeshDistributionByArea>(position, normal, tint, placementMode == 1);
        EmitterStoreData(matrix, emitterScale, particles, i, position, normal, m_Random, randomDirection);
        particles.color[i] = TintColor(particles.color[i], tint);
    }
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t first, float)
{
    const Vector3f& emitterScale = state.emitterScale;
    // The mesh shape leaves here, so the default case of the switch below is left to the box.
    if (type == kShapeMesh)
    {
        StartMesh(particles, matrix, emitterScale, first);
        return;
    }
    // Degrees to radians, once for all particles: 25 becomes about 0.436.
    const float theta = angle / 360.0f * 2.0f * kPi;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f offset, direction;
        // A copy for each particle, because the plain cones deal with the random direction
        // themselves and turn it off.
        bool replaceDirection = randomDirection;
        switch (type)
        {
            case kShapeSphere:
            case kShapeHemisphere:
            case kShapeSphereShell:
            case kShapeHemisphereShell:
            {
                const Vector3f onSphere = RandomUnitVector(m_Random);
                const bool volume = type == kShapeSphere || type == kShapeHemisphere;
                // The volume within a distance grows with its cube, so the cube root spreads the
                // particles evenly: a draw of 0.125 lands at half the radius, which encloses an
                // eighth of the volume.
                offset = volume ? onSphere * radius * std::pow(m_Random.GetFloat(), 0.33333334f) : onSphere * radius;
                // Mirroring the lower half upwards keeps the spread even and needs no further
                // draw.
                if (type == kShapeHemisphere || type == kShapeHemisphereShell)
                    offset.z = std::fabs(offset.z);
                direction = offset;
                break;
            }
            case kShapeCone:
            case kShapeConeShell:
            {
                // A random direction stays inside the cone: it leans by its own disc point.
                const Vector2f base = type == kShapeCone ? RandomPointInsideUnitCircle(m_Random) : RandomPointOnUnitCircle(m_Random);
                // Without a random direction the lean is the base point itself: the centre flies
                // along z and the rim tilts by the full angle.
                const Vector2f lean = randomDirection ? RandomPointInsideUnitCircle(m_Random) : base;
                offset = Vector3f(base.x * radius, base.y * radius, 0.0f);
                // The tilt grows with the distance from the centre: at 30 degrees, a point halfway
                // out leans by about 16.
                direction = Vector3f(lean.x * sinTheta, lean.y * sinTheta, cosTheta);
                // Left on, EmitterStoreData would put a direction from the whole sphere in its
                // place.
                replaceDirection = false;
                break;
            }
            case kShapeConeVolume:
            case kShapeConeVolumeShell:
            {
                const Vector2f base = type == kShapeConeVolume ? RandomPointInsideUnitCircle(m_Random) : RandomPointOnUnitCircle(m_Random);
                direction = Vector3f(base.x * sinTheta, base.y * sinTheta, cosTheta);
                // Anywhere along the ray from the base point up to the length.
                offset = Vector3f(base.x * radius, base.y * radius, 0.0f) + NormalizeSafe(direction) * (m_Random.GetFloat() * length);
                break;
            }
            default:
            {
                // The order z, y, x is part of what a seed gives; changing it would move the
                // particles of a fixed seed.
                const float z = m_Random.Range(-boxZ * 0.5f, boxZ * 0.5f);
                const float y = m_Random.Range(-boxY * 0.5f, boxY * 0.5f);
                const float x = m_Random.Range(-boxX * 0.5f, boxX * 0.5f);
                offset = Vector3f(x, y, z);
                direction = Vector3f::zAxis;
                break;
            }
        }
        EmitterStoreData(matrix, emitterScale, particles, i, offset, direction, m_Random, replaceDirection);
    }
}

// ---- bounds ----

void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f distanceRange) const
{
    const float theta = angle / 360.0f * 2.0f * kPi;
    const float sinTheta = std::sin(theta);
    // Only these two keep random directions within the cone; the cone volumes take any direction
    // then.
    const bool isCone = type == kShapeCone || type == kShapeConeShell;
    const bool isAnyCone = isCone || type == kShapeConeVolume || type == kShapeConeVolumeShell;

    Vector3f boxMin, boxMax;
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereShell:
            boxMin = Vector3f(-radius, -radius, -radius);
            boxMax = Vector3f(radius, radius, radius);
            break;
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            boxMin = Vector3f(-radius, -radius, 0.0f);
            boxMax = Vector3f(radius, radius, radius);
            break;
        case kShapeCone:
        case kShapeConeShell:
            boxMin = Vector3f(-radius, -radius, 0.0f);
            boxMax = Vector3f(radius, radius, 0.0f);
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            // The far end of the outermost ray. Radius 1, length 5 and 30 degrees reach 3.5
            // sideways and about 4.33 along z.
            const float reach = sinTheta * length + radius;
            boxMin = Vector3f(-reach, -reach, 0.0f);
            boxMax = Vector3f(reach, reach, std::cos(theta) * length);
            break;
        }
        case kShapeBox:
            boxMax = Vector3f(boxX, boxY, boxZ) * 0.5f;
            boxMin = -boxMax;
            break;
        default:
            if (m_CachedMesh != nullptr && m_CachedMesh->GetSubMeshCount() > 0)
            {
                const AABB& local = m_CachedMesh->GetBounds(0);
                boxMin = local.GetMin();
                boxMax = local.GetMax();
            }
            else
                boxMin = boxMax = Vector3f::zero;
            break;
    }
    // Only the shape is scaled, not the distance travelled, as in EmitterStoreData.
    boxMin = Scale(boxMin, emitterScale);
    boxMax = Scale(boxMax, emitterScale);

    const Vector3f coneMin(-sinTheta, -sinTheta, 0.0f), coneMax(sinTheta, sinTheta, 1.0f);
    Vector3f directionMin(-1.0f, -1.0f, -1.0f), directionMax(1.0f, 1.0f, 1.0f);
    float nearDistance = distanceRange.x, farDistance = distanceRange.y;
    if (randomDirection)
    {
        if (isCone)
        {
            directionMin = coneMin;
            directionMax = coneMax;
        }
        else
        {
            // When any direction can occur, going back by 3 reaches as far as going forward by 3,
            // so only the size counts.
            nearDistance = std::fabs(nearDistance);
            farDistance = std::fabs(farDistance);
        }
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
        directionMin.z = 0.0f;
    else if (isAnyCone)
    {
        directionMin = coneMin;
        directionMax = coneMax;
    }
    else if (type == kShapeBox)
    {
        directionMin = Vector3f::zero;
        directionMax = Vector3f::zAxis;
    }

    for (int axis = 0; axis < 3; ++axis)
    {
        // Both products are needed because a negative distance swaps which of them is the lower.
        const float nearLow = directionMin[axis] * nearDistance, nearHigh = directionMax[axis] * nearDistance;
        // Including the bare box keeps particles covered that have not moved yet. A box reaching 6
        // along z with a far distance of 3 gives -6 to 9.
        bounds.m_Min[axis] = std::min({ nearLow, nearHigh, boxMin[axis] + directionMin[axis] * farDistance, boxMin[axis] });
        bounds.m_Max[axis] = std::max({ nearLow, nearHigh, boxMax[axis] + directionMax[axis] * farDistance, boxMax[axis] });
    }
}
