// Heightmap: the vertices and indices of one drawn patch, into a patch buffer or a mesh, and the
// heights across terrain borders that make neighbouring terrains' normals agree.
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// 17 x 17 = 289 vertices, so the highest index is 288 and the 16-bit strips can reach it.
const int kPatchVertexCount = TerrainIndexGenerator::kPatchSide * TerrainIndexGenerator::kPatchSide;

// The interleaved patch vertex: texture coordinates 0 and 1 share their two floats.
struct PatchVertex
{
    Vector3f position;
    Vector3f normal;
    Vector2f uv;
};
// 12 + 12 + 8 bytes without padding: UpdatePatchMesh writes the channel offsets 0, 12 and 24 by
// hand and would misread a vertex laid out otherwise.
static_assert(sizeof(PatchVertex) == 32, "patch vertices are 32 bytes");

const uint32_t kPatchChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);

// The neighbour's heightmap when it has terrain data still.
const Heightmap* NeighborHeightmap(const TerrainRenderer* neighbor)
{
    // A missing neighbour and one without terrain data both give null, and the caller then stays
    // on the heightmap it has.
    if (neighbor == nullptr)
        return nullptr;
    TerrainData* data = neighbor->GetTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}
}

// Settles x first, then z from the terrain that x led to, so a corner sample such as (-1, -1) is
// sought in the bottom neighbour of the left neighbour. Bordering terrains share their edge
// samples, which is why a step across moves by the width less one.
float Heightmap::GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    const Heightmap* heightmap = this;
    if (renderer != nullptr)
    {
        if (x < 0)
        {
            if (const Heightmap* left = NeighborHeightmap(renderer->GetLeftNeighbor()))
            {
                renderer = renderer->GetLeftNeighbor();
                heightmap = left;
                // Counts from the neighbour's width, so heightmap has to be switched first: -1 on
                // a left terrain 33 wide is sample 31, as its sample 32 is this grid's sample 0.
                x += heightmap->m_Width - 1;
            }
        }
        else if (x >= heightmap->m_Width)
        {
            if (const Heightmap* right = NeighborHeightmap(renderer->GetRightNeighbor()))
            {
                // Here the width of the grid being left counts, so this comes before the switch:
                // 33 on a grid 33 wide becomes the neighbour's sample 1.
                x -= heightmap->m_Width - 1;
                renderer = renderer->GetRightNeighbor();
                heightmap = right;
            }
        }
        // From here on renderer and heightmap may be those of the x neighbour, whose height then
        // decides whether z lies outside.
        if (z < 0)
        {
            if (const Heightmap* bottom = NeighborHeightmap(renderer->GetBottomNeighbor()))
            {
                heightmap = bottom;
                z += heightmap->m_Height - 1;
            }
        }
        else if (z >= heightmap->m_Height)
        {
            if (const Heightmap* top = NeighborHeightmap(renderer->GetTopNeighbor()))
            {
                z -= heightmap->m_Height - 1;
                heightmap = top;
            }
        }
    }
    if (!heightmap->HasSoundGrid())
        return 0.0f;
    // A coordinate that found no neighbour is still outside the grid and relies on GetHeight's
    // clamping: -1 reads sample 0.
    return heightmap->GetHeight(x, z);
}

namespace
{
// Writes the patch's vertices in vertex order i * 17 + j; false for a patch the grid does not have.
template<class Write>
bool ComputePatchVertices(const Heightmap& heightmap, int x, int z, int level, const TerrainRenderer* renderer, Write write)
{
    // Patches along one side: a grid of 33 has one level above 0, so 2 at level 0 and 1 at level
    // 1. A level out of range gives 0, which avoids a negative shift and makes the next test
    // refuse any x and z.
    const int patches = level >= 0 && level <= heightmap.GetLevels() ? 1 << (heightmap.GetLevels() - level) : 0;
    if (x < 0 || z < 0 || x >= patches || z >= patches)
        return false;
    // Samples between neighbouring vertices: 16 steps of 2 at level 1 span the 32 gaps of a 33
    // grid.
    const int step = 1 << level;
    const Vector3f& scale = heightmap.GetScale();
    const float uScale = 1.0f / (float)(heightmap.GetWidth() - 1);
    const float vScale = 1.0f / (float)(heightmap.GetHeight() - 1);
    for (int i = 0; i < TerrainIndexGenerator::kPatchSide; ++i)
    {
        for (int j = 0; j < TerrainIndexGenerator::kPatchSide; ++j)
        {
            // Patches share their border vertices: i = 16 of patch 0 and i = 0 of patch 1 are both
            // 16 * step.
            const int sampleX = (16 * x + i) * step;
            const int sampleZ = (16 * z + j) * step;
            PatchVertex vertex;
            // Measured from the terrain's corner, not the patch's: x = 1, i = 3 at level 1 with a
            // spacing of 2 gives 19 * 2 * 2 = 76.
            vertex.position = Vector3f((float)(16 * x + i) * scale.x * (float)step, heightmap.GetHeight(sampleX, sampleZ), (float)(16 * z + j) * scale.z * (float)step);
            // The offset inside the patch plus the patch's own start: on a 33 grid at level 0, i =
            // 16 of patch 1 gives 16/32 + 16/32 = 1.
            vertex.uv = Vector2f((float)i * ((float)step * uScale) + (float)(x * step * 16) * uScale, (float)j * ((float)step * vScale) + (float)(z * step * 16) * vScale);
            vertex.normal = heightmap.CalculateNormalSobelRespectingNeighbors(sampleX, sampleZ, renderer);
            write(i * TerrainIndexGenerator::kPatchSide + j, vertex);
        }
    }
    return true;
}
}

// Fills a scratch buffer, describes its layout and uploads it. The edge mask plays no part, since
// it changes the indices and not the vertices. With an unsound grid or a patch that does not
// exist, neither the buffer nor the submesh is touched.
void Heightmap::UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int edgeMask, const TerrainRenderer* renderer) const
{
    (void)edgeMask;
    if (!HasSoundGrid())
        return;
    PatchVertex* vertices = static_cast<PatchVertex*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, kPatchVertexCount * sizeof(PatchVertex), 32));
    if (!ComputePatchVertices(*this, x, z, level, renderer, [vertices](int index, const PatchVertex& vertex) { vertices[index] = vertex; }))
    {
        KORVA_FREE(kMemTempAlloc, vertices);
        return;
    }

    // Zeroed first, so that the channels and streams not filled in below stay empty.
    VertexBufferData data = {};
    const auto channel = [&data](int index, int offset, int dimension) {
        data.channels[index].stream = 0;
        data.channels[index].offset = (uint8_t)offset;
        data.channels[index].format = kChannelFormatFloat;
        data.channels[index].dimension = (uint8_t)dimension;
    };
    channel(kShaderChannelVertex, 0, 3);
    channel(kShaderChannelNormal, 12, 3);
    channel(kShaderChannelTexCoord0, 24, 2);
    channel(kShaderChannelTexCoord1, 24, 2);
    data.streams[0].channelMask = kPatchChannels;
    data.streams[0].offset = 0;
    data.streams[0].stride = (uint8_t)sizeof(PatchVertex);
    data.buffer = reinterpret_cast<uint8_t*>(vertices);
    data.bufferSize = (uint32_t)(kPatchVertexCount * sizeof(PatchVertex));
    data.vertexCount = kPatchVertexCount;
    // The data points into the scratch vertices, so they are freed after this call.
    vbo.UpdateVertexData(data);
    KORVA_FREE(kMemTempAlloc, vertices);

    // Reached once the patch is known to exist, which the lookup of its stored heights depends on.
    subMesh.localAABB = GetBounds(x, z, level);
    subMesh.vertexCount = kPatchVertexCount;
}

// The position and level are ignored: patches number their vertices alike, so the strip depends on
// the edge mask alone.
void Heightmap::UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int, int, int, int edgeMask) const
{
    unsigned int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    IndexBufferData data;
    data.indices = strip;
    data.count = count;
    data.hasTopologies = 1u << kPrimitiveTriangleStrip;
    vbo.UpdateIndexData(data);
    subMesh.indexCount = count;
    subMesh.topology = kPrimitiveTriangleStrip;
}

// Uses one array per channel, as the mesh's setters take them apart. A refused patch returns
// before the mesh is changed.
void Heightmap::UpdatePatchMesh(Mesh& mesh, int x, int z, int level, int edgeMask, const TerrainRenderer* renderer) const
{
    (void)edgeMask;
    if (!HasSoundGrid())
        return;
    std::vector<Vector3f> positions(kPatchVertexCount);
    std::vector<Vector3f> normals(kPatchVertexCount);
    std::vector<Vector2f> uvs(kPatchVertexCount);
    if (!ComputePatchVertices(*this, x, z, level, renderer, [&](int index, const PatchVertex& vertex) {
            positions[index] = vertex.position;
            normals[index] = vertex.normal;
            uvs[index] = vertex.uv;
        }))
        return;
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // Adds the three channels to those the mesh has already, and sizes it before the setters fill
    // it.
    mesh.ResizeVertices(kPatchVertexCount, mesh.GetAvailableChannels() | channels);
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    mesh.SetBounds(GetBounds(x, z, level));
    mesh.SetChannelsDirty(channels, false);
}

void Heightmap::UpdatePatchIndices(Mesh& mesh, int, int, int, int edgeMask) const
{
    unsigned int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    mesh.SetIndicesComplex(strip, count, 0, kPrimitiveTriangleStrip, Mesh::k16BitIndices | Mesh::kDontComputeSubMeshRange);
}
