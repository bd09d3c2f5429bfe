// The detail database: the patch layout a resolution gives, writing and reading the layers of a
// region across patches, what the users hear, the prototypes' source meshes and their atlas
// rectangles, and the messages.
#include "Runtime/Terrain/DetailDatabase.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Terrain-change values in the order the user object received them. The handler is a plain
// function with no fixture pointer, so the list lives at file scope and SetUp empties it before
// each test. Tests compare the whole list: {16} asserts both the value and that a call touching
// several patches was announced once, and an empty list asserts silence.
std::vector<int> gDetailHeard;

void OnDetailTerrainChanged(void*, int, MessageData& data)
{
    gDetailHeard.push_back((int)data.data);
}

class DetailDatabaseTest : public ActivityFixture
{
protected:
    // Without the AddUser call nobody would be listening, and gDetailHeard would stay empty
    // whatever the database sent.
    void SetUp() override
    {
        gDetailHeard.clear();
        ActivityFixture::SetUp();
        m_Data = Make<TerrainData>(kTerrainDataClassID);
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->AddUser(&GameObjectOf(ActivityFixture::Make("terrain")));
    }
    void TearDown() override
    {
        // These are the textures from NewTexture, which come straight from CreateObjectFromCode,
        // so the test class has to destroy them itself.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        ActivityFixture::TearDown();
    }
    void RegisterHandlers() override
    {
        ActivityFixture::RegisterHandlers();
        // Registered with an int parameter, which is what lets the handler read data.data as an
        // int.
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTerrainChanged, &OnDetailTerrainChanged, kMessageParamInt);
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    // Prototypes with no source: the layer calls only need their number.
    void SetPrototypeCount(int count) { Details().SetStoredDetailPrototypes(std::vector<DetailPrototype>((size_t)count)); }
    // Here layer is a position in the patch's own list, not a prototype index. Counts lie layer
    // after layer and row after row: with 8 samples, cell (6, 7) of layer 0 is byte (0 * 8 + 7) *
    // 8 + 6 = 62. A missing layer makes at() throw, so the test fails instead of reading past the
    // array.
    int Count(int px, int pz, int layer, int x, int z)
    {
        const DetailPatch& patch = Details().GetPatches()[(size_t)(px + pz * Details().GetPatchCount())];
        const int s = Details().GetPatchSamples();
        return patch.numberOfObjects.at((size_t)((layer * s + z) * s + x));
    }
    const DetailPatch& Patch(int px, int pz) { return Details().GetPatches()[(size_t)(px + pz * Details().GetPatchCount())]; }
    Texture2D* NewTexture(int size)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Objects.push_back(texture);
        texture->InitTexture(size, size, kTexFormatRGBA32, 0);
        return texture;
    }

    TerrainData* m_Data = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(DetailDatabaseTest, DetailResolutionGivesThePatchCountFromTheRequestAndClampsTheCells)
{
    struct Case
    {
        int resolution, perPatch, patchCount, samples;
    };
    // The count is a truncating division of the values as requested: 5000 / 2000 gives 2 and 7 / 8
    // gives 0, while -64 / 8 = -8 is raised to 0. Clamping the cells afterwards means the final
    // resolution can differ from the request: 100 with 4 per patch ends as 25 * 8 = 200.
    const Case cases[] = {
        { 1024, 16, 64, 16 },
        { 100, 4, 25, 8 }, // the count uses 4, the cells are raised to 8
        { 5000, 2000, 2, 1000 },
        { 7, 8, 0, 8 },
        { -64, 8, 0, 8 },
    };
    for (const Case& c : cases)
    {
        Details().SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(Details().GetPatchCount(), c.patchCount) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(Details().GetPatchSamples(), c.samples) << c.resolution << "/" << c.perPatch;
        // The grid is square, so 64 patches a side make 4096 entries, and a count of 0 leaves the
        // list empty.
        EXPECT_EQ(Details().GetPatches().size(), (size_t)(c.patchCount * c.patchCount));
    }
}

TEST_F(DetailDatabaseTest, APerPatchResolutionOfZeroOrLessIsRefusedAndChangesNothing)
{
    // A valid layout of 64 / 8 = 8 patches comes first, so that a refused call has something it
    // could wrongly overwrite.
    Details().SetDetailResolution(64, 8);
    for (int perPatch : { 0, -8 })
    {
        // The capture is local to the loop body, so each refused value must log its own single
        // message.
        TestLogCapture log;
        Details().SetDetailResolution(64, perPatch);
        EXPECT_EQ(log.Count("Detail resolution per patch must be positive"), 1);
        EXPECT_EQ(Details().GetPatchCount(), 8);
        EXPECT_EQ(Details().GetPatchSamples(), 8);
    }
}

TEST_F(DetailDatabaseTest, ABlockAcrossFourPatchesLandsInTheirCellsClampedAndReadsBack)
{
    SetPrototypeCount(3);
    Details().SetDetailResolution(32, 8);
    // 3 x 2 at (6, 7): columns 6, 7 of patch column 0 and 0 of column 1; row 7 of patch row 0 and
    // row 0 of row 1.
    const int block[] = { 1, 300, 3, 4, 5, -5 };
    // The resolution gives 32 / 8 = 4 patches a side. The block is read three values to a row, so
    // 300 belongs to sample (7, 7) and is held as 255, while -5 belongs to sample (8, 8), which is
    // cell (0, 0) of patch (1, 1).
    Details().SetLayer(6, 7, 3, 2, 2, block);
    EXPECT_EQ(gDetailHeard, (std::vector<int> {16}));
    EXPECT_EQ(Count(0, 0, 0, 6, 7), 1);
    EXPECT_EQ(Count(0, 0, 0, 7, 7), 255);
    EXPECT_EQ(Count(1, 0, 0, 0, 7), 3);
    EXPECT_EQ(Count(0, 1, 0, 6, 0), 4);
    EXPECT_EQ(Count(0, 1, 0, 7, 0), 5);
    // The patches record prototype index 2 at list position 0, which is why the counts above are
    // read with layer 0.
    for (auto [px, pz] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 } })
        EXPECT_EQ(Patch(px, pz).layerIndices, (AlignedByteArray {2}));
    // Patch (1, 1) got only -5, stored as 0: its layer went again and it is empty.
    EXPECT_TRUE(Details().IsPatchEmpty(1, 1));
    EXPECT_TRUE(Details().IsPatchEmpty(2, 0));
    EXPECT_FALSE(Details().IsPatchDirty(0, 0)) << "cleared once the users have heard";

    // The -1 filling marks elements that GetLayer did not write, which a zero could not show.
    std::vector<int> read(6, -1);
    Details().GetLayer(6, 7, 3, 2, 2, read.data());
    EXPECT_EQ(read, (std::vector<int> {1, 255, 3, 4, 5, -1})) << "a patch without the layer leaves its elements";
    // No patch holds prototype 1, so the whole buffer must keep its filling.
    std::vector<int> other(6, -1);
    Details().GetLayer(6, 7, 3, 2, 1, other.data());
    EXPECT_EQ(other, std::vector<int>(6, -1));
}

TEST_F(DetailDatabaseTest, ZerosOverALayerRemoveItAndLaterLayersMoveDown)
{
    SetPrototypeCount(3);
    Details().SetDetailResolution(8, 8);
    std::vector<int> ones(64, 1), zeros(64, 0), twos(64, 2);
    Details().SetLayer(0, 0, 8, 8, 0, ones.data());
    Details().SetLayer(0, 0, 8, 8, 1, twos.data());
    // With one patch of 64 cells, the array now holds 128 bytes: prototype 0 in bytes 0 to 63 and
    // prototype 1 in 64 to 127. Zeroing the first layer must cut out its index and its 64 bytes
    // together; otherwise prototype 1 would be paired with the wrong counts.
    Details().SetLayer(0, 0, 8, 8, 0, zeros.data());
    EXPECT_EQ(Patch(0, 0).layerIndices, (AlignedByteArray {1}));
    EXPECT_EQ(Patch(0, 0).numberOfObjects, AlignedByteArray(64, 2));
    Details().SetLayer(0, 0, 8, 8, 1, zeros.data());
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
    EXPECT_TRUE(Patch(0, 0).layerIndices.empty());
}

TEST_F(DetailDatabaseTest, BadIndicesAndAMissingResolutionLogAndTellNobody)
{
    SetPrototypeCount(2);
    Details().SetDetailResolution(16, 8);
    const int value = 4;
    // With two prototypes, 2 is the first index past the end and -1 the nearest one below the
    // range.
    for (int index : { 2, -1 })
    {
        TestLogCapture log;
        Details().SetLayer(0, 0, 1, 1, index, &value);
        EXPECT_EQ(log.Count("Detail index out of bounds in DetailDatabase.SetLayers"), 1) << index;
    }
    EXPECT_TRUE(gDetailHeard.empty());
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));

    // A patch holds its layer indices in bytes: 256 and above cannot be recorded.
    SetPrototypeCount(300);
    {
        TestLogCapture log;
        // Index 256 is valid among 300 prototypes, so the range check lets it through. Narrowed to
        // a byte it would become 0 and the counts would land on another prototype, hence the
        // separate refusal.
        Details().SetLayer(0, 0, 1, 1, 256, &value);
        EXPECT_EQ(log.Count("cannot be stored in a detail patch"), 1);
        EXPECT_TRUE(gDetailHeard.empty());
    }

    // 0 / 8 leaves no patches at all, so the three calls below have nothing to work on and each
    // logs the same message.
    Details().SetDetailResolution(0, 8);
    TestLogCapture log;
    int out = -1;
    Details().SetLayer(0, 0, 1, 1, 0, &value);
    Details().GetLayer(0, 0, 1, 1, 0, &out);
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 1, 1, &out), 0);
    EXPECT_EQ(log.Count("Terrain has zero detail resolution"), 3);
    // GetLayer and GetSupportedLayers were both given this variable, and neither may write to it.
    EXPECT_EQ(out, -1);
    // The list was not cleared during the test, so this also shows that neither
    // SetDetailResolution call sent a terrain change.
    EXPECT_TRUE(gDetailHeard.empty());
}

TEST_F(DetailDatabaseTest, SupportedLayersCountWithoutOutputAndListAscendingSkippingUnknownIndices)
{
    SetPrototypeCount(6);
    Details().SetDetailResolution(16, 8);
    const int one = 1;
    // Sample 9 lies in the second patch column, since each patch has 8 cells, so prototype 5 is
    // found only by a query that reaches patch (1, 0).
    Details().SetLayer(9, 0, 1, 1, 5, &one);
    // Prototype 3 is written before 0, so the patch lists them as 3, 0; the ascending result must
    // come from the query, not from storage order.
    Details().SetLayer(0, 0, 1, 1, 3, &one);
    Details().SetLayer(0, 0, 1, 1, 0, &one);
    // A null output asks for the number alone, which lets a caller size its buffer before the
    // second call.
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, nullptr), 3);
    int out[3] = {};
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, out), 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int> {0, 3, 5}));
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 4, 4, nullptr), 2) << "patch (0, 0) only";
    // Stored data naming a prototype that is not there (the list got shorter).
    SetPrototypeCount(4);
    // Patch (1, 0) still stores index 5, but only indices 0 to 3 exist now, so it must be missing
    // from both the number and the list.
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, out), 2);
    EXPECT_EQ(std::vector<int>(out, out + 2), (std::vector<int> {0, 3}));
}

TEST_F(DetailDatabaseTest, TexturePrototypesBecomeTheQuadInTheirAtlasRectangleSharedByOneTexture)
{
    Texture2D* a = NewTexture(64);
    Texture2D* b = NewTexture(32);
    std::vector<DetailPrototype> prototypes(3);
    // The first and third prototypes share a texture so that the uv comparison below can tell one
    // shared rectangle from two copies.
    prototypes[0].prototypeTexture = a;
    prototypes[1].prototypeTexture = b;
    prototypes[2].prototypeTexture = a;
    for (DetailPrototype& p : prototypes)
        p.renderMode = kDetailRenderBillboard;
    Details().SetDetailPrototypes(prototypes);
    EXPECT_EQ(gDetailHeard, (std::vector<int> {8}));
    ASSERT_NE(Details().GetAtlasTexture(), nullptr);
    // A nonzero instance ID shows that the atlas has been registered as an object.
    EXPECT_NE(Details().GetAtlasTexture()->GetInstanceID(), 0);
    EXPECT_EQ(Details().GetAtlasTexture()->GetHideFlags(), 13);
    EXPECT_FALSE(Details().IsPrototypesDirty());

    const std::vector<DetailPrototype>& built = Details().GetDetailPrototypes();
    // The order is bottom left, top left, top right, bottom right. GenerateMesh lays out its
    // billboard corners in the same order, so changing one without the other would attach uvs and
    // colours to the wrong corners.
    const Vector3f corners[] = { Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0) };
    // The foot is darker and has alpha 0, the top is full white. Alpha 0 survives the
    // multiplication by the object colour in GenerateMesh, so the foot keeps it whatever the tint.
    const ColorRGBA32 colors[] = { ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
        ColorRGBA32(160, 160, 160, 0) };
    for (const DetailPrototype& p : built)
    {
        ASSERT_EQ(p.vertices.size(), 4u);
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(p.vertices[(size_t)j], corners[j]);
            EXPECT_EQ(p.colors[(size_t)j], colors[j]);
        }
        EXPECT_EQ(p.triangles, (std::vector<uint16_t> {0, 1, 2, 2, 3, 0}));
    }
    // uv (0, 0) and (1, 1) are the rectangle's corners; the same texture, the same rectangle.
    EXPECT_EQ(built[0].uvs, built[2].uvs);
    EXPECT_NE(built[0].uvs, built[1].uvs);
    const float atlasWidth = (float)Details().GetAtlasTexture()->GetDataWidth();
    // Corner 2 is opposite corner 0, so their difference in x is the rectangle's width as a
    // fraction of the atlas. Multiplying by the atlas width gives texels, which must equal the
    // source texture's 64 whatever size the packing chose.
    EXPECT_FLOAT_EQ((built[0].uvs[2].x - built[0].uvs[0].x) * atlasWidth, 64.0f);
    EXPECT_FLOAT_EQ((built[1].uvs[2].x - built[1].uvs[0].x) * atlasWidth, 32.0f);
}

TEST_F(DetailDatabaseTest, AMeshPrototypeWithTwoMaterialsOrNoSourceDrawsNothingAndLogsNothing)
{
    Korva::GameObject* go = MakeGameObject("rock");
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    mesh->Reset();
    const Vector3f positions[] = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) };
    const Vector2f uvs[] = { Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0) };
    // Only positions and uvs are present. The missing normals and colours are what force the
    // defaults checked at the end.
    mesh->ResizeVertices(3, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    mesh->SetVertices(positions, 3);
    mesh->SetUv(0, uvs, 3);
    const uint16_t triangle[] = { 0, 1, 2 };
    mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*go, kMeshFilterClassID));
    filter->SetSharedMesh(mesh);
    Renderer* renderer = static_cast<Renderer*>(AddNew(*go, kMeshRendererClassID));
    Korva::Material* material = Make<Korva::Material>(kMaterialClassID);
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(material, 0);
    renderer->SetMaterial(material, 1);

    std::vector<DetailPrototype> prototypes(2);
    prototypes[0].prototype = go;
    prototypes[0].usePrototypeMesh = 1;
    prototypes[1].usePrototypeMesh = 1; // no game object at all
    // Capture starts after the scene is built, so only messages from making the source meshes
    // count.
    TestLogCapture log;
    Details().SetDetailPrototypes(prototypes);
    for (const DetailPrototype& p : Details().GetDetailPrototypes())
    {
        EXPECT_TRUE(p.vertices.empty());
        EXPECT_TRUE(p.triangles.empty());
    }
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();

    // The same object with one material is a source: white colours, upward normals.
    renderer->SetMaterialCount(1);
    // The prototypes are unchanged; only the renderer differs, so the call must look at the game
    // object again and not keep the earlier empty result.
    Details().SetDetailPrototypes(prototypes);
    const DetailPrototype& rock = Details().GetDetailPrototypes()[0];
    ASSERT_EQ(rock.vertices.size(), 3u);
    EXPECT_EQ(rock.triangles, (std::vector<uint16_t> {0, 1, 2}));
    EXPECT_EQ(rock.colors[1], ColorRGBA32(255, 255, 255, 255));
    // The triangle lies in the plane z = 0, so a normal computed from its face would point along
    // z. Getting (0, 1, 0) shows a fixed default.
    EXPECT_EQ(rock.normals[2], Vector3f(0, 1, 0));
}

TEST_F(DetailDatabaseTest, RemovingAPrototypeIsRefused)
{
    SetPrototypeCount(1);
    TestLogCapture log;
    Details().RemoveDetailPrototype(0);
    EXPECT_EQ(log.Count("only implemented in editor"), 1);
    EXPECT_EQ(Details().GetDetailPrototypes().size(), 1u);
}

TEST_F(DetailDatabaseTest, TheLoadingThreadsAtlasIsRegisteredOnlyWhenItsListCoversThePrototypes)
{
    Texture2D* a = NewTexture(32);
    Texture2D* b = NewTexture(16);
    std::vector<DetailPrototype> prototypes(2);
    prototypes[0].prototypeTexture = a;
    prototypes[1].prototypeTexture = b;
    for (size_t listed : { 2u, 1u })
    {
        // Each pass starts from a new TerrainData, so no atlas or uv layout carries over from the
        // one before.
        m_Data = Make<TerrainData>(kTerrainDataClassID);
        Details().SetStoredDetailPrototypes(prototypes);
        std::vector<PPtr<Texture2D> > preload { PPtr<Texture2D>(a), PPtr<Texture2D>(b) };
        // Two entries cover both prototypes; one entry drops b, so the preloaded atlas has no
        // rectangle for the second prototype.
        preload.resize(listed);
        Details().SetPreloadTextureAtlasData(preload);
        Details().GenerateTextureAtlasThreaded();
        Texture2D* atlas = Details().GetAtlasTexture();
        ASSERT_NE(atlas, nullptr) << listed;
        EXPECT_EQ(atlas->GetInstanceID(), 0) << "not registered on the loading thread";
        Details().SetDetailPrototypesDirty();
        Details().UpdateDetailPrototypesIfDirty();
        // The pointer was taken before the refresh, so the test relies on the same atlas object
        // living on in both passes.
        EXPECT_NE(atlas->GetInstanceID(), 0);
        EXPECT_EQ(atlas->GetHideFlags(), 13);
        // Either way every prototype has its own rectangle of the right size.
        const std::vector<DetailPrototype>& built = Details().GetDetailPrototypes();
        // Read after the refresh, because the uvs are fractions of the atlas as it is at that
        // point.
        const float width = (float)atlas->GetDataWidth();
        EXPECT_FLOAT_EQ((built[0].uvs[2].x - built[0].uvs[0].x) * width, 32.0f) << listed;
        EXPECT_FLOAT_EQ((built[1].uvs[2].x - built[1].uvs[0].x) * width, 16.0f) << listed;
    }
}
