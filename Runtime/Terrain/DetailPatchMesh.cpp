// DetailDatabase's patch meshes: every object of one render mode in a patch, scattered inside its
// cell by a generator seeded from the patch and the cell so a patch always rebuilds the same.
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"

// Turns the per-cell object counts of a patch into one mesh per render mode, in two passes over
// the same cells. BuildMesh first has ComputeVertexAndTriangleCount total the vertices and
// indices, gives up when either is zero, and then has GenerateMesh fill arrays of exactly those
// sizes. Both passes pick layers with LayerPrototype and cap them with ForEachCellWithObjects, so
// they must be given the same patch, mode and density. Generation also reseeds the shared m_Random
// for each cell, which makes the result independent of what was built before.
PROFILER_INFORMATION(gBuildPatchMesh, "Terrain.Details.BuildPatchMesh", kProfilerRender);

namespace
{
// Indices are 16-bit.
const int kMaxPatchVertices = 50000;

// The 8 x 8 ordered dither, transposed, plus 1: kDitherTable[x & 7][z & 7].
const float kDitherTable[8][8] = {
    { 1, 49, 13, 61, 4, 52, 16, 64 },
    { 33, 17, 45, 29, 36, 20, 48, 32 },
    { 9, 57, 5, 53, 12, 60, 8, 56 },
    { 41, 25, 37, 21, 44, 28, 40, 24 },
    { 3, 51, 15, 63, 2, 50, 14, 62 },
    { 35, 19, 47, 31, 34, 18, 46, 30 },
    { 11, 59, 7, 55, 10, 58, 6, 54 },
    { 43, 27, 39, 23, 42, 26, 38, 22 },
};

// Objects of a cell of count c: the dither spreads the fraction of c x density over the block.
int ObjectsInCell(int x, int z, int count, float density)
{
    // The table term runs from 0.5 / 64 to 63.5 / 64, so it rounds a fraction up in a matching
    // share of cells. Count 3 at density 0.5 gives 1.5: entries 1 to 32 yield 1 object and 33 to
    // 64 yield 2, averaging 1.5 over the block. A count of 0 yields 0, and with a density of at
    // most 1 the result does not exceed the count.
    return (int)((kDitherTable[x & 7][z & 7] - 0.5f) / 64.0f + (float)count * density);
}

// Walks the cells of layer position k with objects, in rows, capping each cell's count by what
// is left of the vertex budget; both the counting and the generation go through here, so the
// two always agree. visit(x, z, cellIndex, objects); vertices grows by the objects' vertices.
template<class Visit>
void ForEachCellWithObjects(const DetailPatch& patch, int k, int samples, int nv, float density, int& vertices, Visit visit)
{
    for (int z = 0; z < samples; ++z)
        for (int x = 0; x < samples; ++x)
        {
            const int cellIndex = (k * samples + z) * samples + x;
            int c = patch.numberOfObjects[(size_t)cellIndex];
            if (c == 0)
                continue;
            // The division rounds down to whole objects. With 49950 vertices used, a 100-vertex
            // mesh gets 50 / 100 = 0 and is skipped, yet a later layer of 4-vertex quads can still
            // place up to 12 objects.
            c = std::min(c, (kMaxPatchVertices - vertices) / nv);
            const int n = ObjectsInCell(x, z, c, density);
            if (n <= 0)
                continue;
            // The visitor runs before the total grows, so during the call the total still excludes
            // this cell.
            visit(x, z, cellIndex, n);
            vertices += n * nv;
        }
}

uint8_t ColorByte(float v)
{
    // The clamp matters because the blend factor comes from noise and can fall slightly outside 0
    // to 1. Adding 0.5 rounds to nearest: 0.5 becomes 128.
    v = std::clamp(v, 0.0f, 1.0f);
    return v > 1.0f ? 255 : (uint8_t)(v * 255.0f + 0.5f);
}
} // namespace

const DetailPrototype* DetailDatabase::LayerPrototype(const DetailPatch& patch, int layer, int renderMode) const
{
    // The layer argument is a position in the patch's list; the byte found there is the prototype
    // index.
    const int index = patch.layerIndices[(size_t)layer];
    // A stored index past the prototypes names no layer.
    if (index >= (int)m_DetailPrototypes.size())
        return nullptr;
    const DetailPrototype& p = m_DetailPrototypes[(size_t)index];
    if (p.renderMode != renderMode || p.vertices.empty() || m_PatchSamples <= 0)
        return nullptr;
    // A billboard is the four-corner quad; any other mesh has no corners to expand.
    if (renderMode == kDetailRenderBillboard && p.vertices.size() != 4)
        return nullptr;
    // The arrays are built together; one out of step cannot be copied safely.
    if (p.uvs.size() != p.vertices.size() || p.colors.size() != p.vertices.size())
        return nullptr;
    // Normals are required for this mode alone, since GenerateMesh gives billboards and waving
    // objects the terrain's normal.
    if (renderMode == kDetailRenderVertexLit && p.normals.size() != p.vertices.size())
        return nullptr;
    // Points into m_DetailPrototypes, so it is valid only until that list changes.
    return &p;
}

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount, int& indexCount) const
{
    vertexCount = indexCount = 0;
    // A count array shorter than its layer list demands leaves both totals at zero, so BuildMesh
    // returns null and the cells are never read.
    if (patch.numberOfObjects.size() < patch.layerIndices.size() * (size_t)m_PatchSamples * (size_t)m_PatchSamples)
        return;
    for (int k = 0; k < (int)patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* p = LayerPrototype(patch, k, renderMode);
        if (p == nullptr)
            continue;
        const int ni = (int)p->triangles.size();
        // Passing vertexCount itself as the running total carries the budget from layer to layer.
        // Ten billboards add 40 vertices and, at 6 indices each, 60 indices.
        ForEachCellWithObjects(patch, k, m_PatchSamples, (int)p->vertices.size(), density, vertexCount, [&](int, int, int, int n) {
            indexCount += n * ni;
        });
    }
}

Mesh* DetailDatabase::BuildMesh(int patchX, int patchZ, const Vector3f& size, int renderMode, float density)
{
    PROFILER_AUTO(gBuildPatchMesh, nullptr);
    const DetailPatch* patch = FindPatch(patchX, patchZ);
    if (patch == nullptr)
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(*patch, renderMode, density, vertexCount, indexCount);
    // Checked before the mesh object is created, so an empty patch leaves nothing to destroy.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kAwakeCreatedOrInstantiated);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(TerrainData::kGeneratedObjectHideFlags);
    GenerateMesh(*mesh, patchX, patchZ, size, renderMode, density, vertexCount, indexCount);
    return mesh;
}

void DetailDatabase::GenerateMesh(Mesh& mesh, int patchX, int patchZ, const Vector3f& size, int renderMode, float density, int vertexCount, int indexCount)
{
    const DetailPatch* patchPointer = FindPatch(patchX, patchZ);
    if (patchPointer == nullptr || m_TerrainData == nullptr || vertexCount <= 0)
        return;
    const DetailPatch& patch = *patchPointer;
    const Heightmap& heightmap = m_TerrainData->GetHeightmap();
    const bool billboard = renderMode == kDetailRenderBillboard;
    const bool swizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    const int s = m_PatchSamples;
    const int pc = m_PatchCount;

    std::vector<Vector3f> positions((size_t)vertexCount);
    std::vector<Vector3f> normals((size_t)vertexCount);
    std::vector<ColorRGBA32> colors((size_t)vertexCount);
    std::vector<Vector2f> uv0((size_t)vertexCount);
    std::vector<Vector2f> uv1((size_t)vertexCount);
    // Only billboards need tangents: they carry each corner's offset from the foot.
    std::vector<Vector4f> tangents(billboard ? (size_t)vertexCount : 0);
    std::vector<uint16_t> indices((size_t)indexCount);
    int v = 0, i = 0;
    float maxHalfWidth = 0.0f, maxHeight = 0.0f;
    // The side of one cell as a fraction of the terrain: 4 patches of 8 cells give 1 / 32.
    const float cell = 1.0f / (float)(pc * s);

    for (int k = 0; k < (int)patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* prototype = LayerPrototype(patch, k, renderMode);
        if (prototype == nullptr)
            continue;
        const DetailPrototype& p = *prototype;
        const int nv = (int)p.vertices.size();
        const int ni = (int)p.triangles.size();
        // A separate copy, because ForEachCellWithObjects adds to its total while the visitor
        // advances v; sharing one variable would count each object twice. Starting from v repeats
        // the total that the counting pass had at this layer.
        int budget = v;
        ForEachCellWithObjects(patch, k, s, nv, density, budget, [&](int x, int z, int cellIndex, int n) {
            // Seeding per cell means that editing one cell does not move the objects of its
            // neighbours, and that a higher count keeps the earlier objects in place and adds more
            // after them. The cell index includes the layer position, so layers sharing a cell
            // scatter differently.
            m_Random.SetSeed((uint32_t)((patchX * pc + patchZ) * 1013 + cellIndex));
            // Positions are fractions of the whole terrain: cell 3 of patch 2, with 4 patches of 8
            // cells, starts at 3 / 32 + 2 / 4 = 0.59375.
            const float ox = (float)x / (float)(pc * s) + (float)patchX / (float)pc;
            const float oz = (float)z / (float)(pc * s) + (float)patchZ / (float)pc;
            for (int object = 0; object < n; ++object)
            {
                // Never past the counted arrays, whatever the data.
                if (v + nv > vertexCount || i + ni > indexCount)
                    return;
                // The order of the random draws is part of the result: x, then z, then the turn
                // for mesh objects. Adding or swapping a draw would rearrange existing patches.
                const float nx = ox + m_Random.GetFloat() * cell;
                const float nz = oz + m_Random.GetFloat() * cell;
                const Vector3f foot(size.x * nx, heightmap.GetInterpolatedHeight(nx, nz), size.z * nz);
                // Maps noise from -0.69 to 0.793 onto 0 to 1. The same t drives both colour and
                // size, so objects nearer the healthy colour are also nearer the maximum width and
                // height.
                const float t = (PerlinNoise::Noise(foot.x * p.noiseSpread, foot.z * p.noiseSpread) + 0.69f) / 1.483f;
                const auto mix = [t](float dry, float healthy) { return ColorByte(dry * (1.0f - t) + healthy * t); };
                ColorRGBA32 objectColor(mix(p.dryColor.r, p.healthyColor.r), mix(p.dryColor.g, p.healthyColor.g), mix(p.dryColor.b, p.healthyColor.b),
                    mix(p.dryColor.a, p.healthyColor.a));
                if (swizzle)
                    std::swap(objectColor.r, objectColor.b);
                for (int j = 0; j < nv; ++j)
                {
                    const ColorRGBA32& c = p.colors[(size_t)j];
                    // Every vertex of an object gets the same second uv, the object's place on the
                    // terrain.
                    uv1[(size_t)(v + j)] = Vector2f(nx, nz);
                    uv0[(size_t)(v + j)] = p.uvs[(size_t)j];
                    // Adding 1 before the shift keeps full white exact: 255 * 256 >> 8 is 255, and
                    // 160 * 128 >> 8 is 80.
                    colors[(size_t)(v + j)] = ColorRGBA32((uint8_t)((c.r * (objectColor.r + 1)) >> 8), (uint8_t)((c.g * (objectColor.g + 1)) >> 8),
                        (uint8_t)((c.b * (objectColor.b + 1)) >> 8), (uint8_t)((c.a * (objectColor.a + 1)) >> 8));
                }
                if (billboard)
                {
                    // With widths 1 to 2 and t = 0.5 this is 0.25 + 0.5 = 0.75, half of the
                    // blended width 1.5.
                    const float halfWidth = ((p.maxWidth - p.minWidth) / 2.0f) * t + p.minWidth / 2.0f;
                    const float height = (p.maxHeight - p.minHeight) * t + p.minHeight;
                    maxHalfWidth = std::max(maxHalfWidth, halfWidth);
                    maxHeight = std::max(maxHeight, height);
                    const Vector3f normal = heightmap.GetInterpolatedNormal(nx, nz);
                    const Vector4f corners[4] = { Vector4f(-halfWidth, 0.0f, 0.0f, 0.0f), Vector4f(-halfWidth, height, 0.0f, 0.0f),
                        Vector4f(halfWidth, height, 0.0f, 0.0f), Vector4f(halfWidth, 0.0f, 0.0f, 0.0f) };
                    for (int j = 0; j < 4; ++j)
                    {
                        // All four vertices sit on the foot, so the quad has no area until the
                        // shader applies the tangent offsets.
                        positions[(size_t)(v + j)] = foot;
                        tangents[(size_t)(v + j)] = corners[j];
                        normals[(size_t)(v + j)] = normal;
                    }
                }
                else
                {
                    // This is half the turn, as a quaternion takes the sine and cosine of the half
                    // angle: a draw of 0.25 gives about 0.785 and turns the object by 90 degrees
                    // about the vertical.
                    const float a = m_Random.GetFloat() * 6.283185f * 0.5f;
                    const Quaternionf rotation(0.0f, std::sin(a), 0.0f, std::cos(a));
                    const float width = p.minWidth * (1.0f - t) + p.maxWidth * t;
                    const float height = p.minHeight * (1.0f - t) + p.maxHeight * t;
                    Matrix4x4f m;
                    m.SetTRS(foot, rotation, Vector3f(width, height, width));
                    const Vector3f terrainNormal = renderMode == kDetailRenderWaving ? heightmap.GetInterpolatedNormal(nx, nz) : Vector3f();
                    for (int j = 0; j < nv; ++j)
                    {
                        positions[(size_t)(v + j)] = m.MultiplyPoint3(p.vertices[(size_t)j]);
                        normals[(size_t)(v + j)] = renderMode == kDetailRenderWaving ? terrainNormal : RotateVectorByQuat(rotation, p.normals[(size_t)j]);
                    }
                }
                // The prototype's indices start at 0, so they are shifted by the object's first
                // vertex. This must happen before v moves on.
                for (int j = 0; j < ni; ++j)
                    indices[(size_t)(i + j)] = (uint16_t)(p.triangles[(size_t)j] + v);
                v += nv;
                i += ni;
            }
        });
    }

    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0)
        | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    mesh.Clear(true);
    // Sizes from here on are v and i, what was actually written, not the counted totals.
    mesh.ResizeVertices((unsigned)v, channels);
    mesh.SetVertices(positions.data(), (size_t)v);
    mesh.SetNormals(normals.data(), (size_t)v);
    mesh.SetColors(colors.data(), (size_t)v);
    mesh.SetUv(0, uv0.data(), (size_t)v);
    mesh.SetUv(1, uv1.data(), (size_t)v);
    if (billboard)
        mesh.SetTangents(tangents.data(), (size_t)v);
    mesh.SetIndicesComplex(indices.data(), (unsigned)i, 0, kPrimitiveTriangles, Mesh::k16BitIndices);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // A billboard's positions are its foot: widen the box by what the shader raises.
        AABB bounds = mesh.GetBounds();
        Vector3f centre = bounds.m_Center;
        Vector3f extent = bounds.m_Extent;
        // With height 2 and half width 0.75, x and z grow by 2 on both sides. Moving the centre up
        // by 1 and adding 1 to the vertical extent keeps the bottom in place and raises the top by
        // 2.
        const float side = std::max(maxHeight, maxHalfWidth);
        centre.y += maxHeight / 2.0f;
        extent.x += side;
        extent.y += maxHeight / 2.0f;
        extent.z += side;
        mesh.SetBounds(AABB(centre, extent));
    }
}
