// Patch meshes and the patch renderer: the vertex layout and values against an independent
// Sobel, normals across a shared terrain border, and when a drawn patch uploads what.
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/PatchRecordingDevice.h"

namespace
{
// Runs the patch code against a recording device, so uploads and draws can be counted without a
// graphics card. Terrains and renderers made through the helpers are kept in lists and destroyed
// in TearDown.
class PatchMeshTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The device is in place before the scene is initialised and stays until the scene is
        // cleaned up.
        SetGfxDevice(&m_Device);
        Korva::Scene::InitializeClass();
    }
    void TearDown() override
    {
        // Renderers go before the terrain data they refer to, and both go while the device still
        // exists to take their buffers back.
        for (TerrainRenderer* renderer : m_Renderers)
            delete renderer;
        for (TerrainData* data : m_Data)
            DestroySingleObject(data);
        Korva::Scene::CleanupClass();
        // The device is a member of the fixture, so the global pointer must not outlive the test.
        SetGfxDevice(nullptr);
        ObjectRegistryFixture::TearDown();
    }

    // A 33 x 33 terrain of random heights, cells 2 x 3 and 40 high.
    TerrainData* NewTerrain(unsigned seed, int resolution = 33)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Data.push_back(data);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(resolution);
        map.SetScale(Vector3f(2.0f, 40.0f, 3.0f));
        // A fixed seed gives the same heights on every run, so a failure can be repeated;
        // different seeds give the two terrains of the border test different heights.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> height(0.0f, 1.0f);
        std::vector<float> values((size_t)resolution * resolution);
        for (float& v : values)
            v = height(random);
        // Heights go in as fractions from 0 to 1 and are stored as integers, with 32766 for 1. The
        // checks below therefore read the stored samples back instead of using these values.
        map.SetHeights(0, 0, resolution, resolution, values.data(), false);
        return data;
    }
    TerrainRenderer* NewRenderer(TerrainData* data)
    {
        TerrainRenderer* renderer = new TerrainRenderer(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), -1);
        m_Renderers.push_back(renderer);
        return renderer;
    }

    // The Sobel normal of the clamped samples, in world units.
    static Vector3f ExpectedNormal(const Heightmap& map, int x, int z)
    {
        // World height of a sample, with coordinates outside the map moved to its edge. Samples
        // are stored column by column, z running fastest. A stored 16383 at a height scale of 40
        // is 20 units.
        const auto h = [&map](int sx, int sz) {
            sx = std::clamp(sx, 0, map.GetWidth() - 1);
            sz = std::clamp(sz, 0, map.GetHeight() - 1);
            return map.GetHeights()[(size_t)sx * map.GetHeight() + sz] * map.GetScale().y / 32766.0f;
        };
        // The 1, 2, 1 weights add up to 4 and the samples lie two cells apart, so the sum is 8
        // times the slope.
        const float dx = (h(x + 1, z - 1) + 2 * h(x + 1, z) + h(x + 1, z + 1) - h(x - 1, z - 1) - 2 * h(x - 1, z) - h(x - 1, z + 1)) / map.GetScale().x;
        const float dz = (h(x - 1, z + 1) + 2 * h(x, z + 1) + h(x + 1, z + 1) - h(x - 1, z - 1) - 2 * h(x, z - 1) - h(x + 1, z - 1)) / map.GetScale().z;
        // The 64 is 8 squared, matching the factor of 8 in dx and dz. For a slope of 1 along x and
        // none along z: dx = 8, length = 11.31, normal = (-0.707, 0.707, 0).
        const float length = std::sqrt(dx * dx + 64.0f + dz * dz);
        return Vector3f(-dx / length, 8.0f / length, -dz / length);
    }

    PatchDevice m_Device;
    std::vector<TerrainData*> m_Data;
    std::vector<TerrainRenderer*> m_Renderers;
};
}

TEST_F(PatchMeshTest, APatchHas289InterleavedVerticesOfPositionNormalAndSharedTextureCoordinates)
{
    TerrainData* data = NewTerrain(1);
    const Heightmap& map = data->GetHeightmap();
    PatchVBO vbo(m_Device.trace);
    SubMesh subMesh;
    map.UpdatePatchMesh(vbo, subMesh, 1, 0, 0, 15, nullptr);
    ASSERT_EQ(vbo.vertexUploads, 1);
    EXPECT_EQ(vbo.vertices.vertexCount, 289u);
    // 17 x 17 vertices of eight floats each: three for position, three for normal, two for texture
    // coordinates. That is 9248 bytes.
    EXPECT_EQ(vbo.vertices.bufferSize, 289u * 32);
    // 27 is 16 + 8 + 2 + 1, four bits for the four channels checked below.
    EXPECT_EQ(vbo.vertices.streams[0].channelMask, 27u);
    EXPECT_EQ(vbo.vertices.streams[0].stride, 32);
    struct Channel
    {
        int channel, offset, dimension;
    };
    // Both texture coordinate channels have offset 24: they read the same two floats, which keeps
    // the stride at 32.
    for (const Channel& c : {Channel {kShaderChannelVertex, 0, 3}, Channel {kShaderChannelNormal, 12, 3}, Channel {kShaderChannelTexCoord0, 24, 2}, Channel {kShaderChannelTexCoord1, 24, 2}})
    {
        EXPECT_EQ(vbo.vertices.channels[c.channel].offset, c.offset) << c.channel;
        EXPECT_EQ(vbo.vertices.channels[c.channel].dimension, c.dimension) << c.channel;
        EXPECT_EQ(vbo.vertices.channels[c.channel].format, kChannelFormatFloat) << c.channel;
    }
    EXPECT_EQ(subMesh.vertexCount, 289u);
    EXPECT_EQ(subMesh.localAABB.m_Center, map.GetBounds(1, 0, 0).m_Center);

    for (int i = 0; i <= 16; ++i)
    {
        for (int j = 0; j <= 16; ++j)
        {
            const float* v = vbo.Vertex(i * 17 + j);
            // Patch 1 starts at sample 16, which is also the last column of patch 0. Neighbouring
            // patches repeat their common border, so two patches need 33 samples and not 34.
            const int x = 16 + i, z = j;
            EXPECT_FLOAT_EQ(v[0], x * 2.0f);
            EXPECT_FLOAT_EQ(v[1], map.GetHeights()[(size_t)x * 33 + z] * 40.0f / 32766.0f);
            EXPECT_FLOAT_EQ(v[2], z * 3.0f);
            const Vector3f n = ExpectedNormal(map, x, z);
            EXPECT_NEAR(v[3], n.x, 1e-5f) << i << ", " << j;
            EXPECT_NEAR(v[4], n.y, 1e-5f) << i << ", " << j;
            EXPECT_NEAR(v[5], n.z, 1e-5f) << i << ", " << j;
            EXPECT_NEAR(v[3] * v[3] + v[4] * v[4] + v[5] * v[5], 1.0f, 1e-5f);
        }
    }
}

TEST_F(PatchMeshTest, TextureCoordinatesOfALevelSpanItsShareOfTheTerrain)
{
    TerrainData* data = NewTerrain(2, 65);
    struct Case
    {
        int x, z, level;
        float u0, u1, v0, v1;
    };
    // 65 samples hold four patches a side at level 0, two at level 1 and one at level 2. Patch (3,
    // 2) at level 0 therefore spans 3/4 to 1 in u and 2/4 to 3/4 in v.
    for (const Case& c : {Case {1, 0, 1, 0.5f, 1.0f, 0.0f, 0.5f}, Case {3, 2, 0, 0.75f, 1.0f, 0.5f, 0.75f}, Case {0, 0, 2, 0.0f, 1.0f, 0.0f, 1.0f}})
    {
        PatchVBO vbo(m_Device.trace);
        SubMesh subMesh;
        data->GetHeightmap().UpdatePatchMesh(vbo, subMesh, c.x, c.z, c.level, 15, nullptr);
        ASSERT_EQ(vbo.vertexUploads, 1) << c.level;
        EXPECT_FLOAT_EQ(vbo.Vertex(0)[6], c.u0) << c.level;
        // Vertex 272 is the far end along x with z at its start, and vertex 16 is the far end
        // along z, so u and v are checked apart from each other.
        EXPECT_FLOAT_EQ(vbo.Vertex(16 * 17)[6], c.u1) << c.level;
        EXPECT_FLOAT_EQ(vbo.Vertex(0)[7], c.v0) << c.level;
        EXPECT_FLOAT_EQ(vbo.Vertex(16)[7], c.v1) << c.level;
        // The middle column of the patch. Each level doubles the sample step: for patch 1 at level
        // 1 this is (16 + 8) * 2 * 2 = 96 world units.
        EXPECT_FLOAT_EQ(vbo.Vertex(8 * 17)[0], (16 * c.x + 8) * (1 << c.level) * 2.0f) << c.level;
    }
}

TEST_F(PatchMeshTest, NeighbouringTerrainsAgreeAlongTheirBorderAndALoneBorderUsesTheEdgeSample)
{
    TerrainData* left = NewTerrain(3);
    TerrainData* right = NewTerrain(4);
    // The terrains meet: the left one's last column is the right one's first.
    std::vector<float> column(33);
    // The first 33 stored samples are the column at x = 0. Dividing by 32766 turns them back into
    // the fractions SetHeights takes.
    for (int z = 0; z < 33; ++z)
        column[(size_t)z] = right->GetHeightmap().GetHeights()[(size_t)z] / 32766.0f;
    // One sample wide and 33 deep, at x = 32. Without equal heights on the common column the two
    // borders could not agree.
    ASSERT_TRUE(left->GetHeightmap().SetHeights(32, 0, 1, 33, column.data(), false));
    TerrainRenderer* leftRenderer = NewRenderer(left);
    TerrainRenderer* rightRenderer = NewRenderer(right);
    // The first argument is the neighbour towards smaller x and the third the one towards larger
    // x. The link has to be set on both sides, since each patch looks up its own renderer's
    // neighbours.
    leftRenderer->SetNeighbors(nullptr, nullptr, rightRenderer, nullptr);
    rightRenderer->SetNeighbors(leftRenderer, nullptr, nullptr, nullptr);

    PatchVBO leftPatch(m_Device.trace), rightPatch(m_Device.trace), lonePatch(m_Device.trace);
    SubMesh subMesh;
    left->GetHeightmap().UpdatePatchMesh(leftPatch, subMesh, 1, 1, 0, 15, leftRenderer);
    right->GetHeightmap().UpdatePatchMesh(rightPatch, subMesh, 0, 1, 0, 15, rightRenderer);
    // The same patch as leftPatch but without a renderer, so it knows of no neighbour and falls
    // back on the clamped edge sample.
    left->GetHeightmap().UpdatePatchMesh(lonePatch, subMesh, 1, 1, 0, 15, nullptr);
    const float terrainWidth = 32 * 2.0f;
    bool anyDiffers = false;
    for (int j = 0; j <= 16; ++j)
    {
        // The last column of the left patch against the first column of the right one: the same
        // points in the world.
        const float* a = leftPatch.Vertex(16 * 17 + j);
        const float* b = rightPatch.Vertex(j);
        EXPECT_FLOAT_EQ(a[0], b[0] + terrainWidth) << j;
        // Height, z and the three parts of the normal must match or a seam would show in the
        // lighting. Components 6 and 7 are left out, as each terrain has texture coordinates of
        // its own.
        for (int k = 1; k < 6; ++k)
            EXPECT_FLOAT_EQ(a[k], b[k]) << j << " component " << k;
        const float* lone = lonePatch.Vertex(16 * 17 + j);
        const Vector3f expected = ExpectedNormal(left->GetHeightmap(), 32, 16 + j);
        EXPECT_NEAR(lone[3], expected.x, 1e-5f) << j;
        EXPECT_NEAR(lone[5], expected.z, 1e-5f) << j;
        // Shows that the neighbour really entered the normals: if the lone border had come out the
        // same, agreement above would prove little.
        anyDiffers = anyDiffers || std::fabs(lone[3] - a[3]) > 1e-4f;
    }
    EXPECT_TRUE(anyDiffers);
}

TEST_F(PatchMeshTest, TheFirstPassUploadsVerticesAndIndicesLaterPassesNothingAndANewMaskOnlyIndices)
{
    TerrainData* data = NewTerrain(5);
    TerrainRenderer* terrainRenderer = NewRenderer(data);
    QuadTreeNode node;
    node.x = 1;
    node.z = 0;
    node.edgeMask = 15;
    // The near flag has nothing to do with rebuilding and must still be set after the draws.
    node.flags = QuadTreeNode::kNear | QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    Matrix4x4f identity;
    identity.SetIdentity();
    ChannelAssigns channels;

    QuadTreeNodeRenderer* first = AddQuadTreeNodeRenderer(identity, data->GetHeightmap().GetBounds(1, 0, 0), PPtr<Korva::Material>(), 0, false, true, nullptr);
    first->Setup(terrainRenderer, &node);
    // A second pass over the same node. It shares the node's buffer and flags, so it should find
    // nothing left to upload.
    QuadTreeNodeRenderer* second = AddQuadTreeNodeRenderer(identity, data->GetHeightmap().GetBounds(1, 0, 0), PPtr<Korva::Material>(), 0, false, true, nullptr);
    second->Setup(terrainRenderer, &node);
    first->Render(0, channels);
    second->Render(0, channels);
    PatchVBO* vbo = static_cast<PatchVBO*>(node.vbo);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(m_Device.created, 1);
    EXPECT_EQ(vbo->vertexUploads, 1);
    EXPECT_EQ(vbo->indexUploads, 1);
    EXPECT_EQ(vbo->draws, 2);
    // Both rebuild flags are cleared and the near flag is untouched.
    EXPECT_EQ(node.flags, QuadTreeNode::kNear);
    EXPECT_EQ(vbo->indices.size(), node.subMesh.indexCount);
    EXPECT_EQ(vbo->topologies, 1u << kPrimitiveTriangleStrip);
    EXPECT_EQ(vbo->drawnTopology, kPrimitiveTriangleStrip);
    EXPECT_EQ(vbo->drawnVertices, 289u);

    // The next frame's neighbour is coarser on every side.
    node.edgeMask = 0;
    // Changing the mask alone uploads nothing; the flag is what asks for the new strip.
    node.flags |= QuadTreeNode::kRebuildIndices;
    // The renderer is still in the scene's list, so it may be drawn again. Both renderers are gone
    // once the list is cleared below, while the node keeps its buffer.
    first->Render(0, channels);
    EXPECT_EQ(vbo->vertexUploads, 1);
    EXPECT_EQ(vbo->indexUploads, 2);
    unsigned int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(0, count);
    // Compared with the generator's strip for mask 0, so an upload of the old strip would fail
    // even though the upload count is right.
    EXPECT_EQ(vbo->indices, std::vector<uint16_t>(strip, strip + count));
    EXPECT_EQ(vbo->drawnIndices, count);
    Korva::GetScene().ClearIntermediateRenderers();

    // A buffer given back is the next one a patch takes.
    terrainRenderer->ReleaseNodeVBO(node);
    EXPECT_EQ(terrainRenderer->CreateVBO(), vbo);
    // The check above took the buffer out again, so it is handed back for the terrain renderer to
    // keep.
    terrainRenderer->ReclaimVBO(vbo);
}

TEST_F(PatchMeshTest, ARendererWithoutNodeOrTerrainDrawsNothing)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    ChannelAssigns channels;
    // Setup is left out on purpose. Render has to return before it asks for a buffer, which is why
    // the device has created none.
    QuadTreeNodeRenderer* lone = AddQuadTreeNodeRenderer(identity, AABB::zero, PPtr<Korva::Material>(), 0, false, true, nullptr);
    lone->Render(0, channels);
    EXPECT_EQ(m_Device.created, 0);
    Korva::GetScene().ClearIntermediateRenderers();
}

TEST_F(PatchMeshTest, PatchRenderersComeFromTheirOwnPoolAndGoBackAfterTheFrame)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    QuadTreeNodeRenderer* first = AddQuadTreeNodeRenderer(identity, AABB::zero, PPtr<Korva::Material>(), 40, false, true, nullptr);
    MemoryPool* pool = QuadTreeNodeRenderer::GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlockSize(), (int)sizeof(QuadTreeNodeRenderer));
    // A whole-number division: what is left of the 65536 bytes after the last full block is not
    // counted.
    EXPECT_EQ(pool->GetBlocksPerBubble(), 65536 / (int)sizeof(QuadTreeNodeRenderer));
    // A layer outside 0 to 31 draws on layer 0.
    EXPECT_EQ(first->GetLayer(), 0);
    // Read before the list is cleared, since the count is gone afterwards.
    const size_t before = Korva::GetScene().GetIntermediateObjectCount();
    Korva::GetScene().ClearIntermediateRenderers();
    EXPECT_EQ(before, 1u);
    QuadTreeNodeRenderer* next = AddQuadTreeNodeRenderer(identity, AABB::zero, PPtr<Korva::Material>(), 3, false, true, nullptr);
    // The first renderer no longer exists here and only its address is compared. Getting the same
    // address shows that clearing the list returned the block to the pool and that the pool handed
    // it out again.
    EXPECT_EQ(static_cast<void*>(next), static_cast<void*>(first));
    Korva::GetScene().ClearIntermediateRenderers();
}

// The buffer and the mesh are filled by two overloads of the same calls, and this test holds them
// to the same result for the same patch.
TEST_F(PatchMeshTest, APatchMeshHoldsTheSameVerticesAndTheStripAsSubmeshZero)
{
    TerrainData* data = NewTerrain(6);
    const Heightmap& map = data->GetHeightmap();
    PatchVBO vbo(m_Device.trace);
    SubMesh subMesh;
    map.UpdatePatchMesh(vbo, subMesh, 0, 1, 0, 15, nullptr);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    mesh->Reset();
    map.UpdatePatchMesh(*mesh, 0, 1, 0, 15, nullptr);
    // A mask different from the 15 above, so the strip compared at the end must come from this
    // call.
    map.UpdatePatchIndices(*mesh, 0, 1, 0, 6);
    ASSERT_EQ(mesh->GetVertexCount(), 289u);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    EXPECT_EQ(mesh->GetAvailableChannels() & channels, channels);
    VertexBufferData meshData = {};
    mesh->GetVertexBufferData(meshData, channels);
    void* pointers[kShaderChannelCount] = {};
    GetVertexStreamPointers(meshData, pointers, meshData.buffer, 0);
    // Vertex 0 and 288 are opposite corners, 17 is one step along x, and 144 = 8 * 17 + 8 is the
    // centre.
    for (int index : {0, 17, 144, 288})
    {
        // Position and normal each look up their own stream and stride, as a mesh may lay its
        // channels out differently from the patch buffer.
        const int stride = meshData.streams[meshData.channels[kShaderChannelVertex].stream].stride;
        const float* position = reinterpret_cast<const float*>(static_cast<uint8_t*>(pointers[kShaderChannelVertex]) + (size_t)index * stride);
        const int normalStride = meshData.streams[meshData.channels[kShaderChannelNormal].stream].stride;
        const float* normal = reinterpret_cast<const float*>(static_cast<uint8_t*>(pointers[kShaderChannelNormal]) + (size_t)index * normalStride);
        for (int k = 0; k < 3; ++k)
        {
            // Exact equality, not a tolerance: both ways should run the same arithmetic on the
            // same samples.
            EXPECT_EQ(position[k], vbo.Vertex(index)[k]) << index;
            EXPECT_EQ(normal[k], vbo.Vertex(index)[3 + k]) << index;
        }
    }
    EXPECT_EQ(mesh->GetBounds().m_Center, map.GetBounds(0, 1, 0).m_Center);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    unsigned int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(6, count);
    EXPECT_EQ(mesh->GetSubMeshFast(0).topology, kPrimitiveTriangleStrip);
    ASSERT_EQ(mesh->GetSubMeshFast(0).indexCount, count);
    // Compared by content, because the mesh holds its indices in a buffer of its own.
    EXPECT_EQ(std::vector<uint16_t>(mesh->GetSubMeshBuffer16(0), mesh->GetSubMeshBuffer16(0) + count), std::vector<uint16_t>(strip, strip + count));
    DestroySingleObject(mesh);
}
