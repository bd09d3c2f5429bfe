// The hit records of queries made from the physics kit's ray and sweep hits, and the texture
// coordinate at a hit.
#include "Runtime/Dynamics/RaycastHit.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// The coordinates of the three vertices in the channel, as floats whatever they are held in.
bool ReadTriangleUvs(const Mesh& mesh, ShaderChannel channel, const uint32_t* triangle, Vector2f* uvs)
{
    // Returns false, leaving uvs untouched, when there is no vertex data or an index is out of
    // range; MeshTexcoord turns that into (0, 0).
    const VertexData& vertices = mesh.GetVertexData();
    if (vertices.GetDataPtr() == nullptr)
        return false;
    // Both read paths below index straight by these values, so all three are checked before the
    // first read.
    for (int i = 0; i < 3; ++i)
        if (triangle[i] >= mesh.GetVertexCount())
            return false;
    const ChannelInfo& info = vertices.GetChannel(channel);
    // Only float data with at least two components can be read in place as Vector2f. Other layouts
    // take the slower conversion below.
    if (info.format == kChannelFormatFloat && info.dimension >= 2)
    {
        StrideIterator<Vector2f> stored = vertices.MakeStrideIterator<Vector2f>(channel);
        for (int i = 0; i < 3; ++i)
            uvs[i] = stored[triangle[i]];
        return true;
    }
    dynamic_array<Vector2f> converted(kMemTempAlloc);
    // The extraction gets no vertex range, so the buffer has one entry per vertex even though only
    // three are used.
    converted.resize_initialized(mesh.GetVertexCount(), Vector2f(0.0f, 0.0f));
    mesh.ExtractUvArray(channel == kShaderChannelTexCoord1 ? 1 : 0, converted.data());
    for (int i = 0; i < 3; ++i)
        uvs[i] = converted[triangle[i]];
    return true;
}

Vector2f MeshTexcoord(const MeshCollider& collider, const Vector2f& uv, unsigned int faceIndex, int channel)
{
    const Mesh* mesh = collider.GetSharedMesh();
    uint32_t triangle[3];
    if (mesh == nullptr || !mesh->ExtractTriangle(faceIndex, triangle))
        return Vector2f(0.0f, 0.0f);
    const VertexData& vertices = mesh->GetVertexData();
    ShaderChannel source;
    // A request for set 1 without that channel drops to set 0, as does any other channel number: 5
    // reads set 0 as well.
    if (channel == 1 && vertices.HasChannel(kShaderChannelTexCoord1))
        source = kShaderChannelTexCoord1;
    else if (vertices.HasChannel(kShaderChannelTexCoord0))
        source = kShaderChannelTexCoord0;
    else
        return Vector2f(0.0f, 0.0f);
    Vector2f uvs[3];
    if (!ReadTriangleUvs(*mesh, source, triangle, uvs))
        return Vector2f(0.0f, 0.0f);
    // The weight of corner 0 is what u and v leave over. With uv (0.25, 0.5), w is 0.25; corners
    // (0, 0), (1, 0) and (0, 1) then give (0.25, 0.5).
    const float w = 1.0f - uv.x - uv.y;
    return Vector2f(w * uvs[0].x + uv.x * uvs[1].x + uv.y * uvs[2].x, w * uvs[0].y + uv.x * uvs[1].y + uv.y * uvs[2].y);
}
}

Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& uv, const Vector3f& point, unsigned int faceIndex, int channel)
{
    if (const MeshCollider* meshCollider = ClassTestedCast<MeshCollider>(collider))
        return MeshTexcoord(*meshCollider, uv, faceIndex, channel);
    if (const TerrainCollider* terrain = ClassTestedCast<TerrainCollider>(collider))
    {
        const Transform* transform = terrain->GetGameObjectPtr() != nullptr ? terrain->GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
        const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f& inverseSize = terrain->GetCachedInvSize();
        // Only x and z count, and the Transform's rotation is not applied. With the origin at x =
        // 100 and an inverse size of 0.002, a point at x = 350 gives 0.5. The result is not
        // clamped to 0..1.
        return Vector2f((point.x - origin.x) * inverseSize.x, (point.z - origin.z) * inverseSize.z);
    }
    return Vector2f(0.0f, 0.0f);
}

void NxToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = kitHit.worldImpact;
    hit.normal = kitHit.worldNormal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
}

void NxToRaycastHit(const NxSweepQueryHit& kitHit, float sweepDistance, RaycastHit& hit)
{
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceID = kitHit.faceID;
    // A t of 0.25 in a sweep of 8 units gives a distance of 2.
    hit.distance = kitHit.t * sweepDistance;
    hit.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    hit.collider = kitHit.hitShape != nullptr ? static_cast<Collider*>(kitHit.hitShape->userData) : nullptr;
}
