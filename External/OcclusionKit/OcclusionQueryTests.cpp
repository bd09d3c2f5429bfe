// The portal query over a baked corridor of cells: what closed gates and the view's planes hide,
// when the query asks for frustum culling instead, the occlusion buffer's test of other boxes,
// and the shadow culler's casters of a light from above.
#include "External/OcclusionKit/OcclusionQuery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "External/OcclusionKit/OcclusionShadowCuller.h"
#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/Math/Matrix4x4.h"
#include "External/OcclusionKit/OcclusionTestUtility.h"
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

namespace
{
typedef std::vector<int32_t> Indices;

// A camera at the point looking down +z with a 90 degree view, near 0.1, far 100.
Umbra::CameraTransform CameraAt(const Vector3f& position)
{
    Matrix4x4f projection, flip, move, view, worldToClip;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    move.SetTranslate(-position);
    MultiplyMatrices4x4(&flip, &move, &view);
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    Umbra::Matrix4x4 matrix;
    memcpy(matrix.m, worldToClip.GetPtr(), sizeof(matrix.m));
    Umbra::CameraTransform camera;
    camera.set(matrix, Umbra::Vector3(position.x, position.y, position.z));
    return camera;
}

// Cells 0, 1 and 2 one after another down +z (0 around the origin), cell 3 beside 1 and 2 and
// joined to nothing. Gate 0 closes the portal from 0 to 1; the portal from 1 to 2 never closes.
// Objects: 0 in cell 0 ahead, 1 in cell 1, 2 in cell 2, 3 behind the camera, 4 in cell 3 within
// the view, 5 beyond every cell within the view.
class OcclusionQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        OcclusionDataBaker baker;
        baker.AddCell(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), 0);
        baker.AddCell(AABB(Vector3f(0, 0, 10), Vector3f(5, 5, 5)), 0);
        baker.AddCell(AABB(Vector3f(0, 0, 20), Vector3f(5, 5, 5)), 1);
        baker.AddCell(AABB(Vector3f(11, 0, 15), Vector3f(5, 5, 5)), 2);
        baker.AddGate(100, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0)));
        baker.AddPortal(0, 1, 0, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0)));
        baker.AddPortal(1, 2, -1, AABB(Vector3f(0, 0, 15), Vector3f(1, 1, 0)));
        baker.AddObject(0, Box(0, 0, 2));
        baker.AddObject(1, Box(0, 0, 10));
        baker.AddObject(2, Box(0, 0, 20));
        baker.AddObject(3, Box(0, 0, -3));
        baker.AddObject(4, Box(8, 0, 14));
        baker.AddObject(5, Box(0, 0, 40));
        bake(baker);
    }

    void TearDown() override
    {
        query.reset();
        Umbra::TomeLoader::freeTome(tome);
    }

    void bake(const OcclusionDataBaker& baker)
    {
        const std::vector<uint8_t> bytes = baker.Bake();
        query.reset();
        Umbra::TomeLoader::freeTome(tome);
        tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
        ASSERT_EQ(tome->getStatus(), 0);
        query = std::make_unique<Umbra::QueryExt>(tome);
        objects.assign((size_t)tome->getObjectCount(), -1);
        clusters.assign((size_t)tome->getClusterCount(), -1);
        objectList = Umbra::IndexList(objects.data(), (int)objects.size());
        clusterList = Umbra::IndexList(clusters.data(), (int)clusters.size());
        visibility.setOutputClusters(&clusterList);
    }

    int Run(const Umbra::CameraTransform& camera) { return query->queryPortalVisibility(0, visibility, camera, 0.0f, -1.0f, nullptr, 0, 1); }

    Indices Visible() const { return Indices(objects.begin(), objects.begin() + objectList.getSize()); }
    Indices Clusters() const { return Indices(clusters.begin(), clusters.begin() + clusterList.getSize()); }

    void SetGate(bool open)
    {
        gateVector = Umbra::GateStateVector(&gateWord, 0, true, sizeof(gateWord));
        gateVector.setState(0, open);
        query->setGateStates(&gateVector);
    }

    const Umbra::Tome* tome = nullptr;
    std::unique_ptr<Umbra::QueryExt> query;
    Indices objects, clusters;
    Umbra::IndexList objectList, clusterList;
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility { &objectList, &buffer };
    uint32_t gateWord = 0;
    Umbra::GateStateVector gateVector;
};
} // namespace

TEST_F(OcclusionQueryTest, FloodsThroughOpenGatesOnlyWithinTheView)
{
    const Umbra::CameraTransform camera = CameraAt(Vector3f::zero);
    // Without gate states every gate is open.
    ASSERT_EQ(Run(camera), Umbra::Query::ERROR_OK);
    EXPECT_EQ(Visible(), (Indices { 0, 1, 2, 5 }));
    EXPECT_EQ(Clusters(), (Indices { 0, 1 }));

    SetGate(false);
    ASSERT_EQ(Run(camera), Umbra::Query::ERROR_OK);
    EXPECT_EQ(Visible(), (Indices { 0, 5 }));
    EXPECT_EQ(Clusters(), (Indices { 0 }));

    // The query reads the caller's bits afresh: opening the gate needs no new hand-over.
    gateVector.setState(0, true);
    ASSERT_EQ(Run(camera), Umbra::Query::ERROR_OK);
    EXPECT_EQ(Visible(), (Indices { 0, 1, 2, 5 }));

    // A user plane keeping z <= 12 cuts the opening into cell 2 away, and object 5 with it.
    Umbra::CameraTransform clipped = camera;
    const Umbra::Vector4 nearerThan12(0, 0, -1, 12);
    clipped.setUserClipPlanes(&nearerThan12, 1);
    ASSERT_EQ(Run(clipped), Umbra::Query::ERROR_OK);
    EXPECT_EQ(Visible(), (Indices { 0, 1 }));
    EXPECT_EQ(Clusters(), (Indices { 0 }));
}

TEST_F(OcclusionQueryTest, AnswersCullByTheFrustumWhenItCannotAnswer)
{
    // Outside every cell.
    EXPECT_EQ(Run(CameraAt(Vector3f(0, 0, 60))), Umbra::Query::ERROR_USE_FRUSTUM);
    EXPECT_EQ(objectList.getSize(), 0);
    EXPECT_FALSE(buffer.isValid());

    // An objects list too short for the data.
    Umbra::IndexList shortList(objects.data(), (int)objects.size() - 1);
    Umbra::Visibility shortVisibility(&shortList, &buffer);
    EXPECT_EQ(query->queryPortalVisibility(0, shortVisibility, CameraAt(Vector3f::zero)), Umbra::Query::ERROR_USE_FRUSTUM);

    // Data baked to ask for it.
    OcclusionDataBaker baker;
    baker.AddCell(AABB(Vector3f::zero, Vector3f(5, 5, 5)));
    baker.AddObject(0, Box(0, 0, 2));
    baker.SetForceFrustum(true);
    bake(baker);
    EXPECT_EQ(Run(CameraAt(Vector3f::zero)), Umbra::Query::ERROR_USE_FRUSTUM);
    EXPECT_EQ(objectList.getSize(), 0);
}

TEST_F(OcclusionQueryTest, OcclusionBufferTestsBoxesAgainstWhatTheQueryReached)
{
    const struct
    {
        const char* name;
        AABB box;
        int visible;
    } rows[] = {
        { "in the camera's cell", Box(0, 0, 3), 1 },
        { "behind the closed gate", Box(0, 0, 11), 0 },
        { "across the closed gate", Box(0, 0, 5), 1 },
        { "in the cell joined to nothing", Box(8, 0, 14), 0 },
        { "beyond every cell", Box(0, 0, 50), 1 },
        { "behind the camera", Box(0, 0, -3), 0 },
    };
    // Before any query nothing is known and everything may be visible.
    for (const auto& row : rows)
        EXPECT_EQ(buffer.testAABBVisibility(Umbra::Vector3(row.box.GetMin().x, row.box.GetMin().y, row.box.GetMin().z),
                      Umbra::Vector3(row.box.GetMax().x, row.box.GetMax().y, row.box.GetMax().z)),
            1)
            << row.name;

    SetGate(false);
    ASSERT_EQ(Run(CameraAt(Vector3f::zero)), Umbra::Query::ERROR_OK);
    for (const auto& row : rows)
    {
        const Vector3f min = row.box.GetMin(), max = row.box.GetMax();
        EXPECT_EQ(buffer.testAABBVisibility(Umbra::Vector3(min.x, min.y, min.z), Umbra::Vector3(max.x, max.y, max.z)) != 0, row.visible != 0)
            << row.name;
    }
}

TEST_F(OcclusionQueryTest, ShadowCastersAreThoseWhoseShadowFallsOnWhatTheCameraSees)
{
    // Dynamic boxes: 0 above object 0, 1 below it, 2 above object 1 (hidden behind the gate),
    // 3 above box 4, which the camera lists as visible.
    const Umbra::Vector3 corners[] = {
        { -1, 3, 1 }, { 1, 5, 3 },
        { -1, -5, 1 }, { 1, -3, 3 },
        { -1, 3, 9 }, { 1, 5, 11 },
        { 3, 3, 30 }, { 4, 4, 31 },
        { 3, -1, 30 }, { 4, 0, 31 },
    };
    int32_t visibleBoxes[] = { 4 };
    const Umbra::IndexList visibleBoxList(visibleBoxes, 1, 1);
    const Umbra::Vector3 towardTheLight(0, 1, 0);

    SetGate(false);
    ASSERT_EQ(Run(CameraAt(Vector3f::zero)), Umbra::Query::ERROR_OK);
    ASSERT_EQ(Visible(), (Indices { 0, 5 }));
    Umbra::ShadowCullerExt culler(tome, &visibility, towardTheLight, corners, 5, &visibleBoxList);

    Indices staticCasters(objects.size(), -1);
    Umbra::IndexList staticList(staticCasters.data(), (int)staticCasters.size());
    ASSERT_EQ(query->queryStaticShadowCasters(culler, staticList, 0, 1), Umbra::Query::ERROR_OK);
    // The visible objects shadow themselves; nothing else lies above a visible receiver.
    EXPECT_EQ(Indices(staticCasters.begin(), staticCasters.begin() + staticList.getSize()), (Indices { 0, 5 }));

    Indices dynamicCasters(5, -1);
    Umbra::IndexList dynamicList(dynamicCasters.data(), 5);
    ASSERT_EQ(query->queryDynamicShadowCasters(culler, dynamicList, corners, 5), Umbra::Query::ERROR_OK);
    EXPECT_EQ(Indices(dynamicCasters.begin(), dynamicCasters.begin() + dynamicList.getSize()), (Indices { 0, 3, 4 }));

    // Without a light direction, or after a query that could not answer, every caster stays.
    Umbra::ShadowCullerExt noDirection(tome, &visibility, Umbra::Vector3(0, 0, 0), corners, 5, &visibleBoxList);
    ASSERT_EQ(query->queryDynamicShadowCasters(noDirection, dynamicList, corners, 5), Umbra::Query::ERROR_OK);
    EXPECT_EQ(dynamicList.getSize(), 5);
    ASSERT_EQ(Run(CameraAt(Vector3f(0, 0, 60))), Umbra::Query::ERROR_USE_FRUSTUM);
    Umbra::ShadowCullerExt unanswered(tome, &visibility, towardTheLight, corners, 5, &visibleBoxList);
    ASSERT_EQ(query->queryStaticShadowCasters(unanswered, staticList), Umbra::Query::ERROR_OK);
    EXPECT_EQ(staticList.getSize(), (int)objects.size());
}
