// The procedural shapes, built as plain arrays and handed to the mesh channel by channel, and
// the byte-swapped stored record of a mesh made by walking its type tree.
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

namespace
{
const float kPi = 3.14159265358979f;

struct ProceduralGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<std::vector<uint32_t> > submeshes;
    std::vector<GfxPrimitiveType> topologies;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint32_t> boneNameHashes;
    uint32_t rootBoneNameHash = 0;
    // One channel of one frame moving these vertices along their normals.
    std::vector<uint32_t> bulgeVertices;
};

uint32_t NameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, strlen(name)));
}

ColorRGBA32 Shade(float t, uint8_t alpha)
{
    const uint8_t level = (uint8_t)(std::fmin(std::fmax(t, 0.0f), 1.0f) * 255.0f);
    return ColorRGBA32(level, (uint8_t)(255 - level), (uint8_t)(level / 2 + 64), alpha);
}

// The tangent points along u and its bitangent normal × tangent × w along v: with u to the
// viewer's right and v up as seen from outside, w is -1.
void AddVertex(ProceduralGeometry& geometry, const Vector3f& position, const Vector3f& normal, const Vector4f& tangent, const Vector2f& uv, const ColorRGBA32& color)
{
    geometry.positions.push_back(position);
    geometry.normals.push_back(normal);
    geometry.tangents.push_back(tangent);
    geometry.uv0.push_back(uv);
    geometry.colors.push_back(color);
}

// Two triangles per cell of a (columns + 1) by (rows + 1) lattice starting at vertex base, wound
// clockwise seen from the side where columns run to the right and rows upwards (the outside of
// every shape that uses it); cells whose corners 16-bit indices cannot reach are left out.
void AddLatticeTriangles(std::vector<uint32_t>& indices, uint32_t base, int columns, int rows)
{
    const uint32_t stride = (uint32_t)columns + 1;
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const uint32_t a = base + (uint32_t)row * stride + (uint32_t)column;
            const uint32_t b = a + 1;
            const uint32_t c = a + stride;
            const uint32_t d = c + 1;
            if (d > Mesh::kMaxVertexCount)
                return;
            indices.insert(indices.end(), { a, c, b, b, c, d });
        }
    }
}

void BuildCube(ProceduralGeometry& geometry)
{
    // Face normal, then the viewer's right as the face is seen from outside, along which u and
    // the tangent run; the viewer's up, along which v runs, is right × normal.
    const Vector3f faces[6][2] = {
        { Vector3f(1, 0, 0), Vector3f(0, 0, 1) }, { Vector3f(-1, 0, 0), Vector3f(0, 0, -1) },
        { Vector3f(0, 1, 0), Vector3f(-1, 0, 0) }, { Vector3f(0, -1, 0), Vector3f(-1, 0, 0) },
        { Vector3f(0, 0, 1), Vector3f(-1, 0, 0) }, { Vector3f(0, 0, -1), Vector3f(1, 0, 0) },
    };
    geometry.submeshes.resize(2);
    geometry.topologies.assign(2, kPrimitiveTriangles);
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f& normal = faces[face][0];
        const Vector3f& right = faces[face][1];
        const Vector3f up = Cross(right, normal);
        const uint32_t base = (uint32_t)geometry.positions.size();
        // Bottom left, bottom right, top right, top left as seen from outside.
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const float* corner : corners)
        {
            const Vector3f position = (normal + right * corner[0] + up * corner[1]) * 0.5f;
            AddVertex(geometry, position, normal, Vector4f(right.x, right.y, right.z, -1.0f),
                Vector2f(corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f), Shade((float)face / 5.0f, 255));
        }
        // The first three faces in one submesh, the others in the second; clockwise from outside.
        geometry.submeshes[face / 3].insert(geometry.submeshes[face / 3].end(), { base, base + 3, base + 2, base, base + 2, base + 1 });
    }
}

// Rings from the bottom pole up, segments turning to the right as seen from outside (from +x
// towards +z); u runs with the segments and v up the rings.
void BuildSphere(ProceduralGeometry& geometry, int rings, int segments)
{
    for (int ring = 0; ring <= rings; ++ring)
    {
        const float v = (float)ring / (float)rings;
        const float polar = (1.0f - v) * kPi;
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float u = (float)segment / (float)segments;
            const float azimuth = u * 2.0f * kPi;
            const Vector3f normal(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            AddVertex(geometry, normal * 0.5f, normal, Vector4f(-std::sin(azimuth), 0.0f, std::cos(azimuth), -1.0f), Vector2f(u, v), Shade(1.0f - v, (uint8_t)(128 + segment % 128)));
        }
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    AddLatticeTriangles(geometry.submeshes[0], 0, segments, rings);
}

void BuildGrid(ProceduralGeometry& geometry, int cells)
{
    for (int row = 0; row <= cells; ++row)
    {
        for (int column = 0; column <= cells; ++column)
        {
            const float x = (float)column / (float)cells;
            const float z = (float)row / (float)cells;
            const float height = 0.1f * std::sin(x * 6.0f) * std::cos(z * 4.0f);
            AddVertex(geometry, Vector3f(x * 10.0f - 5.0f, height, z * 10.0f - 5.0f), Vector3f(0, 1, 0), Vector4f(1, 0, 0, -1), Vector2f(x, z), Shade(x, 255));
            geometry.uv1.push_back(Vector2f(x * 4.0f, z * 4.0f));
        }
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    AddLatticeTriangles(geometry.submeshes[0], 0, cells, cells);
}

void BuildStrip(ProceduralGeometry& geometry, int quads)
{
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangleStrip);
    for (int i = 0; i <= quads; ++i)
    {
        const float x = (float)i / (float)quads;
        for (int side = 0; side < 2; ++side)
        {
            AddVertex(geometry, Vector3f(x * 4.0f - 2.0f, (float)side * 0.5f, 0.0f), Vector3f(0, 0, -1), Vector4f(1, 0, 0, 1), Vector2f(x, (float)side), Shade(x, 200));
            geometry.submeshes[0].push_back((uint32_t)geometry.positions.size() - 1);
        }
    }
    geometry.tangents.clear();
}

void BuildSkinnedCylinder(ProceduralGeometry& geometry, int rings, int segments)
{
    const int kBones = 4;
    const float height = 2.0f;
    const char* const boneNames[kBones] = { "Bone0", "Bone1", "Bone2", "Bone3" };
    for (int bone = 0; bone < kBones; ++bone)
    {
        // Bones stand along the axis; the bind pose moves a point into the bone's space.
        Matrix4x4f bindPose;
        bindPose.SetTranslate(Vector3f(0.0f, -height * (float)bone / (float)(kBones - 1), 0.0f));
        geometry.bindPoses.push_back(bindPose);
        geometry.boneNameHashes.push_back(NameHash(boneNames[bone]));
    }
    geometry.rootBoneNameHash = geometry.boneNameHashes[0];

    for (int ring = 0; ring <= rings; ++ring)
    {
        const float v = (float)ring / (float)rings;
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float u = (float)segment / (float)segments;
            const float angle = u * 2.0f * kPi;
            const Vector3f normal(std::cos(angle), 0.0f, std::sin(angle));
            AddVertex(geometry, Vector3f(normal.x * 0.3f, v * height, normal.z * 0.3f), normal, Vector4f(-normal.z, 0.0f, normal.x, -1.0f), Vector2f(u, v), Shade(v, 255));
            if (ring == rings / 2)
                geometry.bulgeVertices.push_back((uint32_t)geometry.positions.size() - 1);

            // Every bone weighs in by its nearness along the axis: up to four influences,
            // strongest first, adding up to 1.
            float weights[kBones];
            float sum = 0.0f;
            for (int bone = 0; bone < kBones; ++bone)
            {
                const float distance = std::fabs(v - (float)bone / (float)(kBones - 1)) * (float)(kBones - 1);
                weights[bone] = distance < 1.5f ? 1.5f - distance : 0.0f;
                sum += weights[bone];
            }
            BoneInfluence influence = {};
            for (int slot = 0; slot < kBones; ++slot)
            {
                int best = -1;
                for (int bone = 0; bone < kBones; ++bone)
                {
                    bool taken = false;
                    for (int earlier = 0; earlier < slot; ++earlier)
                        taken = taken || (influence.boneIndex[earlier] == bone && influence.weight[earlier] > 0.0f);
                    if (!taken && weights[bone] > 0.0f && (best < 0 || weights[bone] > weights[best]))
                        best = bone;
                }
                if (best < 0)
                    break;
                influence.weight[slot] = weights[best] / sum;
                influence.boneIndex[slot] = best;
            }
            geometry.skin.push_back(influence);
        }
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    AddLatticeTriangles(geometry.submeshes[0], 0, segments, rings);
}

template<class T>
void WriteChannel(const VertexData& data, ShaderChannel channel, const std::vector<T>& values)
{
    StrideIterator<T> destination = data.MakeStrideIterator<T>(channel);
    if (destination.GetPointer() == nullptr)
        return;
    for (size_t i = 0; i < values.size(); ++i)
        destination[i] = values[i];
}

void ApplyGeometry(Mesh& mesh, ProceduralGeometry& geometry)
{
    const unsigned int count = (unsigned int)geometry.positions.size();
    unsigned int mask = 1u << kShaderChannelVertex;
    mask |= geometry.normals.empty() ? 0 : 1u << kShaderChannelNormal;
    mask |= geometry.tangents.empty() ? 0 : 1u << kShaderChannelTangent;
    mask |= geometry.uv0.empty() ? 0 : 1u << kShaderChannelTexCoord0;
    mask |= geometry.uv1.empty() ? 0 : 1u << kShaderChannelTexCoord1;
    mask |= geometry.colors.empty() ? 0 : 1u << kShaderChannelColor;
    // Written channel by channel rather than through the setters, which stop at 65535 vertices.
    mesh.ResizeVertices(count, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const VertexData& data = mesh.GetVertexData();
    WriteChannel(data, kShaderChannelVertex, geometry.positions);
    WriteChannel(data, kShaderChannelNormal, geometry.normals);
    WriteChannel(data, kShaderChannelTangent, geometry.tangents);
    WriteChannel(data, kShaderChannelTexCoord0, geometry.uv0);
    WriteChannel(data, kShaderChannelTexCoord1, geometry.uv1);
    WriteChannel(data, kShaderChannelColor, geometry.colors);
    mesh.SetChannelsDirty(mask, false);

    mesh.SetSubMeshCount((unsigned int)geometry.submeshes.size());
    for (size_t s = 0; s < geometry.submeshes.size(); ++s)
        mesh.SetIndices(geometry.submeshes[s].data(), (unsigned int)geometry.submeshes[s].size(), (unsigned int)s, geometry.topologies[s]);

    if (!geometry.skin.empty())
    {
        mesh.SetBoneWeights(geometry.skin.data(), geometry.skin.size());
        mesh.SetBindposes(geometry.bindPoses.data(), geometry.bindPoses.size());
        mesh.SetBoneNameHashes(geometry.boneNameHashes.data(), geometry.boneNameHashes.size());
        mesh.SetRootBoneNameHash(geometry.rootBoneNameHash);
    }
    if (!geometry.bulgeVertices.empty())
    {
        BlendShapeData shapes;
        for (uint32_t vertex : geometry.bulgeVertices)
        {
            BlendShapeVertex moved = {};
            moved.vertex = geometry.normals[vertex] * 0.1f;
            moved.index = vertex;
            shapes.vertices.push_back(moved);
        }
        BlendShape frame = {};
        frame.vertexCount = (uint32_t)shapes.vertices.size();
        shapes.shapes.push_back(frame);
        BlendShapeChannel channel;
        channel.name.assign("bulge", MemLabelId(kMemGeometryId));
        channel.nameHash = NameHash("bulge");
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        mesh.SwapBlendShapeData(shapes);
    }
    mesh.RecalculateBounds();
}
}

bool ParseProceduralMeshShape(const std::string& name, ProceduralMeshShape& shape)
{
    const struct
    {
        const char* name;
        ProceduralMeshShape shape;
    } shapes[] = {
        { "cube", kProceduralCube }, { "sphere", kProceduralSphere }, { "grid", kProceduralGrid },
        { "strip", kProceduralStrip }, { "cylinder", kProceduralSkinnedCylinder },
    };
    for (const auto& known : shapes)
    {
        if (name == known.name)
        {
            shape = known.shape;
            return true;
        }
    }
    return false;
}

void BuildProceduralMesh(Mesh& mesh, ProceduralMeshShape shape, int detail)
{
    detail = detail < 1 ? 1 : detail;
    ProceduralGeometry geometry;
    switch (shape)
    {
        case kProceduralCube: BuildCube(geometry); break;
        case kProceduralSphere: BuildSphere(geometry, detail, 2 * detail); break;
        case kProceduralGrid: BuildGrid(geometry, detail); break;
        case kProceduralStrip: BuildStrip(geometry, detail); break;
        case kProceduralSkinnedCylinder: BuildSkinnedCylinder(geometry, detail, detail); break;
    }
    ApplyGeometry(mesh, geometry);
}

bool WriteMeshRecord(Mesh& mesh, std::vector<uint8_t>& bytes, TypeTree& tree)
{
    dynamic_array<uint8_t> native(kMemTempAlloc);
    {
        MemoryCacheWriter sink(native);
        StreamedBinaryWrite<false> write;
        write.Init(0, BuildTargetSelection::NoTarget());
        write.GetCache().InitWrite(sink);
        mesh.VirtualRedirectTransfer(write);
        if (!write.GetCache().CompleteWriting())
            return false;
    }
    tree = TypeTree();
    ProxyTransfer proxy(tree, 0, &mesh, 0);
    mesh.VirtualRedirectTransfer(proxy);
    bytes.assign(native.begin(), native.end());
    return true;
}

bool WriteMeshRecordSwapped(Mesh& mesh, std::vector<uint8_t>& bytes, TypeTree& tree)
{
    std::vector<uint8_t> native;
    TypeTree nativeTree;
    if (!WriteMeshRecord(mesh, native, nativeTree))
        return false;

    // The vertex block is swapped per component as its layout says; indices in pairs.
    const VertexData& source = mesh.GetVertexData();
    VertexData swapped(source, source.GetChannelMask(), source.GetStreamsLayout(), source.GetChannelsLayout());
    swapped.SwapEndianess();
    StoredRecordRewrite rewrite;
    rewrite.swapByteOrder = true;
    rewrite.shortArrays.push_back("m_IndexBuffer");
    bool blockMatched = true;
    rewrite.rewriteTypeless = [&swapped, &blockMatched](const std::string& owner, uint8_t* block, size_t size) {
        if (owner != "m_VertexData" || size == 0)
            return;
        blockMatched = swapped.GetDataPtr() != nullptr && size == swapped.GetDataSize();
        if (blockMatched)
            memcpy(block, swapped.GetDataPtr(), size);
    };
    RewrittenRecord rewritten;
    if (!RewriteStoredRecord(nativeTree, native, rewrite, rewritten) || !blockMatched)
        return false;
    bytes.swap(rewritten.bytes);
    tree = rewritten.tree;
    return true;
}

// The built-in primitive meshes. Every triangle winds clockwise seen from outside, as stored
// meshes do, and every texture reads unmirrored from outside (u to the viewer's right, v up).
// None has colours, so the materials' colours are drawn unchanged.
namespace
{
void BuildPrimitivePlane(ProceduralGeometry& geometry, int cells, float size, bool upright)
{
    for (int row = 0; row <= cells; ++row)
    {
        for (int column = 0; column <= cells; ++column)
        {
            const float u = (float)column / (float)cells;
            const float v = (float)row / (float)cells;
            // Lying: on the XZ plane facing up; upright: on the XY plane facing -Z. Seen from
            // the front, u and x run to the right, v and the rows upwards.
            const Vector3f position = upright ? Vector3f((u - 0.5f) * size, (v - 0.5f) * size, 0.0f) : Vector3f((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            const Vector3f normal = upright ? Vector3f(0.0f, 0.0f, -1.0f) : Vector3f(0.0f, 1.0f, 0.0f);
            AddVertex(geometry, position, normal, Vector4f(1.0f, 0.0f, 0.0f, -1.0f), Vector2f(u, v), ColorRGBA32());
        }
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    AddLatticeTriangles(geometry.submeshes[0], 0, cells, cells);
}

// A sphere of radius 0.5 cut at its equator, the halves moved apart by the given length; its
// rows run from the bottom pole up, as the sphere's rings do.
void BuildPrimitiveCapsule(ProceduralGeometry& geometry, int rings, int segments, float middle)
{
    const int half = rings / 2;
    for (int row = 0; row <= rings + 1; ++row)
    {
        // Counted from the top: the upper half holds the rings 0 to half, the lower one the rest.
        const int fromTop = rings + 1 - row;
        const int ring = fromTop <= half ? fromTop : fromTop - 1;
        const float offset = fromTop <= half ? middle * 0.5f : -middle * 0.5f;
        const float polar = (float)ring / (float)rings * kPi;
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float u = (float)segment / (float)segments;
            const float azimuth = u * 2.0f * kPi;
            const Vector3f normal(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            const Vector3f position = normal * 0.5f + Vector3f(0.0f, offset, 0.0f);
            AddVertex(geometry, position, normal, Vector4f(-std::sin(azimuth), 0.0f, std::cos(azimuth), -1.0f), Vector2f(u, 0.5f + position.y / (middle + 1.0f)), ColorRGBA32());
        }
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    AddLatticeTriangles(geometry.submeshes[0], 0, segments, rings + 1);
}

// Radius 0.5, from y = -1 to 1, with flat caps.
void BuildPrimitiveCylinder(ProceduralGeometry& geometry, int segments)
{
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    std::vector<uint32_t>& indices = geometry.submeshes[0];
    // The side: the bottom row, then the top one.
    for (int row = 0; row <= 1; ++row)
    {
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float u = (float)segment / (float)segments;
            const float azimuth = u * 2.0f * kPi;
            const Vector3f normal(std::cos(azimuth), 0.0f, std::sin(azimuth));
            AddVertex(geometry, normal * 0.5f + Vector3f(0.0f, row == 0 ? -1.0f : 1.0f, 0.0f), normal, Vector4f(-std::sin(azimuth), 0.0f, std::cos(azimuth), -1.0f), Vector2f(u, (float)row), ColorRGBA32());
        }
    }
    AddLatticeTriangles(indices, 0, segments, 1);
    for (int cap = 0; cap < 2; ++cap)
    {
        const float y = cap == 0 ? 1.0f : -1.0f;
        const Vector3f normal(0.0f, y, 0.0f);
        // Seen from outside with +z up, the viewer's right is +x on the top cap and -x on the
        // bottom one: u runs that way.
        const float right = y;
        const uint32_t center = (uint32_t)geometry.positions.size();
        AddVertex(geometry, Vector3f(0.0f, y, 0.0f), normal, Vector4f(right, 0.0f, 0.0f, -1.0f), Vector2f(0.5f, 0.5f), ColorRGBA32());
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float azimuth = (float)segment / (float)segments * 2.0f * kPi;
            const Vector3f offset(std::cos(azimuth) * 0.5f, 0.0f, std::sin(azimuth) * 0.5f);
            AddVertex(geometry, offset + Vector3f(0.0f, y, 0.0f), normal, Vector4f(right, 0.0f, 0.0f, -1.0f), Vector2f(0.5f + right * offset.x, 0.5f + offset.z), ColorRGBA32());
        }
        // The azimuth turns anticlockwise seen from above, clockwise seen from below.
        for (int segment = 0; segment < segments; ++segment)
        {
            const uint32_t a = center + 1 + (uint32_t)segment;
            if (cap == 0)
                indices.insert(indices.end(), { center, a + 1, a });
            else
                indices.insert(indices.end(), { center, a, a + 1 });
        }
    }
}

// A convex light volume around `center` as flat triangles, each wound clockwise seen from
// outside as the other built-in meshes are, scaled so that its faces lie at least `inradius`
// from the origin: the light shapes must enclose their volume.
void BuildConvexVolume(ProceduralGeometry& geometry, std::vector<Vector3f> corners, const std::vector<uint32_t>& triangles, const Vector3f& center, float inradius)
{
    if (inradius > 0.0f)
    {
        float nearest = 1e30f;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = corners[triangles[t]];
            const Vector3f normal = Normalize(Cross(corners[triangles[t + 1]] - a, corners[triangles[t + 2]] - a));
            nearest = std::min(nearest, std::fabs(Dot(normal, a)));
        }
        const float scale = inradius / nearest * 1.0001f;
        for (Vector3f& corner : corners)
            corner = corner * scale;
    }
    geometry.submeshes.resize(1);
    geometry.topologies.assign(1, kPrimitiveTriangles);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = corners[triangles[t]];
        Vector3f b = corners[triangles[t + 1]];
        Vector3f c = corners[triangles[t + 2]];
        // Clockwise from outside: the right-handed face normal points outwards.
        Vector3f normal = Normalize(Cross(b - a, c - a));
        if (Dot(normal, (a + b + c) / 3.0f - center) < 0.0f)
        {
            std::swap(b, c);
            normal = -normal;
        }
        const Vector3f* triangle[3] = { &a, &b, &c };
        for (const Vector3f* corner : triangle)
        {
            geometry.submeshes[0].push_back((uint32_t)geometry.positions.size());
            AddVertex(geometry, *corner, normal, Vector4f(1.0f, 0.0f, 0.0f, -1.0f), Vector2f(0.0f, 0.0f), ColorRGBA32());
        }
    }
}

// The twelve corners and twenty faces of a regular icosahedron on the unit sphere, each face
// split into 4^subdivisions triangles whose corners are pushed out to the sphere.
void IcosphereCorners(int subdivisions, std::vector<Vector3f>& corners, std::vector<uint32_t>& triangles)
{
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const float base[12][3] = { { -1, g, 0 }, { 1, g, 0 }, { -1, -g, 0 }, { 1, -g, 0 }, { 0, -1, g }, { 0, 1, g }, { 0, -1, -g }, { 0, 1, -g }, { g, 0, -1 }, { g, 0, 1 }, { -g, 0, -1 }, { -g, 0, 1 } };
    corners.clear();
    for (const auto& corner : base)
        corners.push_back(Normalize(Vector3f(corner[0], corner[1], corner[2])));
    triangles = { 0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9,
        4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1 };
    for (int level = 0; level < subdivisions; ++level)
    {
        std::vector<uint32_t> split;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            uint32_t middle[3];
            for (int e = 0; e < 3; ++e)
            {
                middle[e] = (uint32_t)corners.size();
                corners.push_back(Normalize(corners[triangles[t + e]] + corners[triangles[t + (e + 1) % 3]]));
            }
            split.insert(split.end(), { triangles[t], middle[0], middle[2], middle[0], triangles[t + 1], middle[1], middle[2], middle[1], triangles[t + 2], middle[0], middle[1], middle[2] });
        }
        triangles.swap(split);
    }
}
}

bool BuildBuiltinPrimitiveMesh(Mesh& mesh, const std::string& name)
{
    ProceduralGeometry geometry;
    if (name == "Cube.fbx")
    {
        BuildCube(geometry);
        // One submesh for the one material a primitive has.
        geometry.submeshes[0].insert(geometry.submeshes[0].end(), geometry.submeshes[1].begin(), geometry.submeshes[1].end());
        geometry.submeshes.resize(1);
        geometry.topologies.resize(1);
    }
    else if (name == "New-Sphere.fbx" || name == "Sphere.fbx")
        BuildSphere(geometry, 16, 24);
    else if (name == "New-Capsule.fbx" || name == "Capsule.fbx")
        BuildPrimitiveCapsule(geometry, 16, 24, 1.0f);
    else if (name == "New-Cylinder.fbx" || name == "Cylinder.fbx")
        BuildPrimitiveCylinder(geometry, 24);
    else if (name == "New-Plane.fbx" || name == "Plane.fbx")
        BuildPrimitivePlane(geometry, 10, 10.0f, false);
    else if (name == "Quad.fbx")
        BuildPrimitivePlane(geometry, 1, 1.0f, true);
    else if (name == "icosahedron.fbx" || name == "icosphere.fbx")
    {
        // Point light volumes: drawn scaled by the light's range, so they enclose the unit sphere.
        std::vector<Vector3f> corners;
        std::vector<uint32_t> triangles;
        IcosphereCorners(name == "icosphere.fbx" ? 2 : 0, corners, triangles);
        BuildConvexVolume(geometry, corners, triangles, Vector3f::zero, 1.0f);
    }
    else if (name == "pyramid.fbx")
    {
        // Spot light volumes: apex at the origin, base spanning -1..1 at z = 1.
        const std::vector<Vector3f> corners = { Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1) };
        const std::vector<uint32_t> triangles = { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3 };
        BuildConvexVolume(geometry, corners, triangles, Vector3f(0.0f, 0.0f, 0.75f), 0.0f);
    }
    else
        return false;
    geometry.colors.clear();
    ApplyGeometry(mesh, geometry);
    return true;
}
