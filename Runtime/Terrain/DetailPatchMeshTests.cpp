// Detail patch meshes: how many objects a cell's count and the density give, where the objects
// of a cell stand against an independent xorshift-128, the vertex budget, billboard corners and
// the normals of the two mesh modes.
#include "Runtime/Terrain/DetailDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The generator as the stored format has it, written out apart from the engine's.
struct ReferenceXorshift
{
    // The four state words. Their order matters: Float() takes from x, shifts the others down one
    // place and writes the new value to w.
    uint32_t x, y, z, w;
    explicit ReferenceXorshift(uint32_t seed)
    {
        // Each word is derived from the one before, with unsigned wraparound modulo 2^32. A seed
        // of 0 gives x = 0 but y = 1, so the state cannot start as all zeros, from which xorshift
        // would never leave.
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    float Float()
    {
        // t must be taken before the shift, since the next line overwrites x. In the same way w is
        // saved into z before it is mixed with t.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps the low 23 bits and scales by 2^23 - 1, so bits of 0 give 0 and bits of 0x7FFFFF
        // give 1 up to rounding. The upper end belongs to the range.
        return (float)(w & 0x7FFFFF) * (1.0f / 8388607.0f);
    }
};

// kDitherTable[x][z] as the layout fixes it.
const int kDither[8][8] = {
    { 1, 49, 13, 61, 4, 52, 16, 64 },
    { 33, 17, 45, 29, 36, 20, 48, 32 },
    { 9, 57, 5, 53, 12, 60, 8, 56 },
    { 41, 25, 37, 21, 44, 28, 40, 24 },
    { 3, 51, 15, 63, 2, 50, 14, 62 },
    { 35, 19, 47, 31, 34, 18, 46, 30 },
    { 11, 59, 7, 55, 10, 58, 6, 54 },
    { 43, 27, 39, 23, 42, 26, 38, 22 },
};

// A unit quad standing on its base: corners run bottom left, top left, top right, bottom right.
// The tests lean on that order. Vertices 0 and 3 span the base, and the second triangle closes on
// corner 0, so the last index of a mesh is the first vertex of its last quad. Normals differ
// between the left pair (x axis) and the right pair (z axis), so a mesh that gave one normal to
// the whole quad would be noticed.
DetailPrototype Quad(int mode)
{
    DetailPrototype p;
    p.renderMode = mode;
    p.vertices = { Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0) };
    p.normals = { Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
    p.uvs = { Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0) };
    p.colors = { ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0) };
    p.triangles = { 0, 1, 2, 2, 3, 0 };
    return p;
}

class DetailPatchMeshTest : public ObjectRegistryFixture
{
protected:
    // The base fixture goes first and TearDown undoes the steps in reverse. The 100 x 20 x 100
    // size must stay equal to the one Build passes to BuildMesh, because tests compare mesh
    // positions with heights read from this heightmap.
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        m_Data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        Object::AllocateAndAssignInstanceID(m_Data);
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(100, 20, 100));
        // A ramp along x, so the terrain normal is tilted and heights differ.
        std::vector<float> ramp(33 * 33);
        // Samples are stored row by row with x running fastest. Values go from 0 at x = 0 to 32 /
        // 64 = 0.5 at x = 32 and are the same for each z.
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                ramp[(size_t)(z * 33 + x)] = (float)x / 64.0f;
        heightmap.SetHeights(0, 0, 33, 33, ramp.data(), false);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT has left the test body early, so meshes built up to that point
        // are still destroyed, ahead of the terrain data and the base fixture.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        DestroySingleObject(m_Data);
        ObjectRegistryFixture::TearDown();
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    // Writes the same count into a rectangle of detail cells. x and z are cells, not patches: with
    // 8 cells to a patch, x = 16 and z = 24 start patch (2, 3). The defaults cover just patch (0,
    // 0).
    void Fill(int prototype, int count, int x = 0, int z = 0, int width = 8, int height = 8)
    {
        std::vector<int> counts((size_t)(width * height), count);
        Details().SetLayer(x, z, width, height, prototype, counts.data());
    }
    // px and pz are patch coordinates. A mesh that comes back is recorded for TearDown, so tests
    // must not destroy it themselves; null is handed on for the test to judge.
    Mesh* Build(int px, int pz, int mode, float density)
    {
        Mesh* mesh = Details().BuildMesh(px, pz, Vector3f(100, 20, 100), mode, density);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    // extract is a pointer to a Mesh member function that writes through a raw pointer. The vector
    // therefore gets its full size first, and T has to be the element type that function writes.
    template<class T, class Extract>
    static std::vector<T> Channel(const Mesh& mesh, Extract extract)
    {
        std::vector<T> values(mesh.GetVertexCount());
        (mesh.*extract)(values.data());
        return values;
    }
    // Separate from Channel because ExtractUvArray also takes the index of the uv set. Set 1 holds
    // the foot of the object as a fraction of the terrain, the same value on its four vertices.
    static std::vector<Vector2f> Uv1(const Mesh& mesh)
    {
        std::vector<Vector2f> values(mesh.GetVertexCount());
        mesh.ExtractUvArray(1, values.data());
        return values;
    }

    TerrainData* m_Data = nullptr;
    // Meshes owned by the fixture; Build fills the list and TearDown empties them out of the
    // registry.
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(DetailPatchMeshTest, DensityZeroGivesNoMeshAndCountOneFollowsTheDither)
{
    // One billboard layer on a single 8 x 8 patch. With a count of 1 per cell the number of
    // objects equals the number of cells kept, so 64 cells at full density give 256 vertices.
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderBillboard) });
    Details().SetDetailResolution(8, 8);
    Fill(0, 1);
    EXPECT_EQ(Build(0, 0, kDetailRenderBillboard, 0.0f), nullptr);
    EXPECT_EQ(Build(0, 0, kDetailRenderWaving, 1.0f), nullptr) << "no layer of that mode";

    Mesh* full = Build(0, 0, kDetailRenderBillboard, 1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetVertexCount(), 64u * 4u);

    Mesh* half = Build(0, 0, kDetailRenderBillboard, 0.5f);
    ASSERT_NE(half, nullptr);
    // The dither table holds 1 to 64 once each, so exactly 32 cells have a value of 33 or more,
    // and those are the ones expected to survive a density of 0.5.
    ASSERT_EQ(half->GetVertexCount(), 32u * 4u);
    // Each object's uv1 is its foot in the terrain; it names its cell.
    for (const Vector2f& foot : Uv1(*half))
    {
        // Truncation turns the foot back into its cell: 0.3 * 8 = 2.4 names cell 2. The table is
        // indexed with x first, and swapping the two would look up a different cell.
        const int x = (int)(foot.x * 8.0f), z = (int)(foot.y * 8.0f);
        EXPECT_GE(kDither[x][z], 33) << x << ", " << z;
    }
}

TEST_F(DetailPatchMeshTest, ACellsObjectsStandWhereTheSeedOfPatchAndCellPutsThem)
{
    // Layer position 1 of patch (2, 3) in a 16 x 16 grid of 8 x 8 patches; cell (5, 6).
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderWaving), Quad(kDetailRenderBillboard) });
    Details().SetDetailResolution(128, 8);
    // The waving layer is filled first over the whole patch so that the billboard layer lands in
    // position 1, which enters the seed below. Cell (5, 6) of patch (2, 3) is cell (21, 30) of the
    // whole grid.
    Fill(0, 1, 16, 24);
    Fill(1, 2, 16 + 5, 24 + 6, 1, 1);
    // The patch array runs x + z * 16, here 50, while the seed runs x * 16 + z, here 35. A patch
    // off the diagonal tells the two orders apart.
    ASSERT_EQ(Details().GetPatches()[2 + 3 * 16].layerIndices, (AlignedByteArray {0, 1}));
    const int cellIndex = (1 * 8 + 6) * 8 + 5;
    ASSERT_EQ(cellIndex, 117);
    // The seed worked out: 35 * 1013 = 35455, plus cell index 117, makes 35572.
    ASSERT_EQ((2 * 16 + 3) * 1013 + cellIndex, 35572);

    Mesh* mesh = Build(2, 3, kDetailRenderBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    ReferenceXorshift reference(35572);
    const float cell = 1.0f / 128.0f;
    // The corner of the cell as a fraction of the terrain: 5/128 + 16/128 = 21/128 in x and 30/128
    // in z. Each draw then moves the foot by up to one cell.
    const float ox = 5.0f / 128.0f + 2.0f / 16.0f, oz = 6.0f / 128.0f + 3.0f / 16.0f;
    const std::vector<Vector2f> feet = Uv1(*mesh);
    for (int object = 0; object < 2; ++object)
    {
        // x is drawn before z, and the second object carries on from the same generator. An extra
        // draw per object in the mesh builder would shift the second object and fail here.
        const float nx = ox + reference.Float() * cell;
        const float nz = oz + reference.Float() * cell;
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_FLOAT_EQ(feet[(size_t)(object * 4 + j)].x, nx);
            EXPECT_FLOAT_EQ(feet[(size_t)(object * 4 + j)].y, nz);
        }
        const Vector3f foot = Channel<Vector3f>(*mesh, &Mesh::ExtractVertexArray)[(size_t)(object * 4)];
        EXPECT_FLOAT_EQ(foot.x, 100.0f * nx);
        EXPECT_FLOAT_EQ(foot.y, m_Data->GetHeightmap().GetInterpolatedHeight(nx, nz));
    }
}

TEST_F(DetailPatchMeshTest, APatchBuiltTwiceGivesTheSameMesh)
{
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderVertexLit) });
    Details().SetDetailResolution(16, 8);
    // Cells 8 to 15 on both axes, which is patch (1, 1) of the 2 x 2 grid.
    Fill(0, 3, 8, 8);
    Mesh* a = Build(1, 1, kDetailRenderVertexLit, 0.7f);
    Mesh* b = Build(1, 1, kDetailRenderVertexLit, 0.7f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compared exactly, without tolerance: the same patch, mode and density must repeat the same
    // random sequence, so a rebuilt mesh does not make its objects jump.
    EXPECT_EQ(Channel<Vector3f>(*a, &Mesh::ExtractVertexArray), Channel<Vector3f>(*b, &Mesh::ExtractVertexArray));
    EXPECT_EQ(Channel<Vector3f>(*a, &Mesh::ExtractNormalArray), Channel<Vector3f>(*b, &Mesh::ExtractNormalArray));
    EXPECT_EQ(Channel<ColorRGBA32>(*a, &Mesh::ExtractColorArray), Channel<ColorRGBA32>(*b, &Mesh::ExtractColorArray));
    EXPECT_EQ(a->GetIndexBuffer(), b->GetIndexBuffer());
}

TEST_F(DetailPatchMeshTest, TheVertexBudgetStopsAFullBillboardPatchAt12500Objects)
{
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderBillboard) });
    Details().SetDetailResolution(8, 8);
    // 64 cells of 255 ask for 16320 objects, or 65280 vertices. The budget of 50000 allows 50000 /
    // 4 = 12500 of them.
    Fill(0, 255);
    Mesh* mesh = Build(0, 0, kDetailRenderBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 50000u);
    EXPECT_EQ(mesh->GetTotalndexCount(), 12500u * 6u);
    Mesh::TemporaryIndexContainer indices;
    mesh->GetTriangles(indices, 0);
    ASSERT_EQ(indices.size(), 75000u);
    // Quad 12499 starts at vertex 12499 * 4 = 49996, and its triangles end on their first corner.
    EXPECT_EQ(indices[74999], 49996u) << "the last quad's closing corner";
}

TEST_F(DetailPatchMeshTest, TwoLayersOfOneModeNeverOutgrowTheCount)
{
    // The first layer spends the budget at a density below 1; the second must get what was counted.
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderBillboard), Quad(kDetailRenderBillboard) });
    Details().SetDetailResolution(8, 8);
    Fill(0, 255);
    Fill(1, 255);
    for (float density : { 0.3f, 0.9f, 1.0f })
    {
        int vertices = 0, indices = 0;
        // Counting and building are separate passes that must stop at the same object. The last
        // output is compared with the index count of the mesh, so it counts indices and not
        // triangles.
        Details().ComputeVertexAndTriangleCount(Details().GetPatches()[0], kDetailRenderBillboard, density, vertices, indices);
        Mesh* mesh = Build(0, 0, kDetailRenderBillboard, density);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ((int)mesh->GetVertexCount(), vertices) << density;
        EXPECT_EQ((int)mesh->GetTotalndexCount(), indices) << density;
        EXPECT_LE(vertices, 50000);
    }
}

TEST_F(DetailPatchMeshTest, BillboardCornersAndBoundsFollowTheWidthAndHeight)
{
    struct Case
    {
        float minWidth, maxWidth, minHeight, maxHeight;
    };
    // Noise spread 0 samples the noise at the origin, 0, so t = 0.69 / 1.483.
    const float t = 0.69f / 1.483f;
    // The first case has equal limits, so t drops out: half = 0.5 and height = 1. In the second t
    // is about 0.465, giving half = 0.733 and height = 1.465.
    for (const Case& c : { Case { 1, 1, 1, 1 }, Case { 1, 2, 1, 2 } })
    {
        DetailPrototype p = Quad(kDetailRenderBillboard);
        p.minWidth = c.minWidth;
        p.maxWidth = c.maxWidth;
        p.minHeight = c.minHeight;
        p.maxHeight = c.maxHeight;
        // Without spread the noise no longer depends on where the random foot lands, which lets
        // the test use one fixed t.
        p.noiseSpread = 0;
        Details().SetStoredDetailPrototypes({ p });
        Details().SetDetailResolution(8, 8);
        Fill(0, 1, 0, 0, 1, 1);
        Mesh* mesh = Build(0, 0, kDetailRenderBillboard, 1.0f);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        const float half = (c.maxWidth - c.minWidth) / 2 * t + c.minWidth / 2;
        const float height = (c.maxHeight - c.minHeight) * t + c.minHeight;
        const std::vector<Vector4f> tangents = Channel<Vector4f>(*mesh, &Mesh::ExtractTangentArray);
        // Same order as the corners of Quad. The tangent's x and y carry the offsets from the
        // foot, since the four positions coincide.
        const Vector2f corners[] = { Vector2f(-half, 0), Vector2f(-half, height), Vector2f(half, height), Vector2f(half, 0) };
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_FLOAT_EQ(tangents[(size_t)j].x, corners[j].x) << c.maxWidth << " corner " << j;
            EXPECT_FLOAT_EQ(tangents[(size_t)j].y, corners[j].y) << c.maxWidth << " corner " << j;
        }
        // The positions are the foot; the box reaches up to the top and out to the sides.
        const AABB& bounds = mesh->GetBounds();
        const Vector3f foot = Channel<Vector3f>(*mesh, &Mesh::ExtractVertexArray)[0];
        EXPECT_NEAR(bounds.m_Center.y, foot.y + height / 2, 1e-4f);
        EXPECT_NEAR(bounds.m_Extent.y, height / 2, 1e-4f);
        // The sideways reach is the larger of height and half width. In both cases that is the
        // height, 1 and 1.465.
        EXPECT_NEAR(bounds.m_Extent.x, std::max(height, half), 1e-4f);
    }
}

TEST_F(DetailPatchMeshTest, VertexLitKeepsItsNormalsTurnedAndWavingTakesTheTerrainNormal)
{
    Details().SetStoredDetailPrototypes({ Quad(kDetailRenderVertexLit), Quad(kDetailRenderWaving) });
    Details().SetDetailResolution(8, 8);
    // Both layers share the patch, and each Build picks up just the layer of its own mode.
    Fill(0, 2);
    Fill(1, 2);
    Mesh* lit = Build(0, 0, kDetailRenderVertexLit, 1.0f);
    ASSERT_NE(lit, nullptr);
    const std::vector<Vector3f> litPositions = Channel<Vector3f>(*lit, &Mesh::ExtractVertexArray);
    const std::vector<Vector3f> litNormals = Channel<Vector3f>(*lit, &Mesh::ExtractNormalArray);
    for (size_t v = 0; v + 3 < litNormals.size(); v += 4)
    {
        // Vertex 0 of the quad sits at -0.5 on its own x axis and its normal is that axis:
        // turned with the object, the normal points from vertex 0 towards vertex 3.
        Vector3f across = litPositions[v + 3] - litPositions[v];
        // Drops any height difference between the two base corners and leaves the heading.
        // Dividing by the length then removes the width scale, so the result can be compared with
        // a unit normal.
        across.y = 0;
        across = across / std::sqrt(across.x * across.x + across.z * across.z);
        EXPECT_NEAR(litNormals[v].x, across.x, 1e-4f);
        EXPECT_NEAR(litNormals[v].y, 0.0f, 1e-5f);
        EXPECT_NEAR(litNormals[v].z, across.z, 1e-4f);
        EXPECT_NE(litNormals[v], litNormals[v + 2]) << "each vertex keeps its own";
    }

    Mesh* waving = Build(0, 0, kDetailRenderWaving, 1.0f);
    ASSERT_NE(waving, nullptr);
    const std::vector<Vector3f> normals = Channel<Vector3f>(*waving, &Mesh::ExtractNormalArray);
    const std::vector<Vector2f> feet = Uv1(*waving);
    for (size_t v = 0; v < normals.size(); ++v)
    {
        // Sampled at the foot from uv1, not at the vertex itself, so the four vertices of a quad
        // share one normal. The tilt check below keeps a constant upward normal from passing.
        const Vector3f terrain = m_Data->GetHeightmap().GetInterpolatedNormal(feet[v].x, feet[v].y);
        EXPECT_EQ(normals[v], terrain);
        EXPECT_GT(std::abs(terrain.x), 0.01f) << "the ramp tilts it";
    }
}

TEST_F(DetailPatchMeshTest, ABillboardLayerThatIsNotAQuadGeneratesNothing)
{
    DetailPrototype p = Quad(kDetailRenderBillboard);
    // A fifth vertex, with uv and colour to match, breaks the four-corner shape that billboards
    // need. The cells still hold 4 objects each, so the null comes from the shape and not from an
    // empty layer.
    p.vertices.push_back(Vector3f(0, 2, 0));
    p.uvs.push_back(Vector2f(0, 0));
    p.colors.push_back(ColorRGBA32(255, 255, 255, 255));
    Details().SetStoredDetailPrototypes({ p });
    Details().SetDetailResolution(8, 8);
    Fill(0, 4);
    EXPECT_EQ(Build(0, 0, kDetailRenderBillboard, 1.0f), nullptr);
}
