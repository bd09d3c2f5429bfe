// The heightmap's kit height field: the descriptor and sample words it sends, the reload in place
// and by block as it changes, the colliders that follow, life without a physics module, and its
// heights against the collision library's own terrain at many points.
#include "Runtime/Terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// What a probe on the terrain's game object saw when it heard "OnTerrainChanged".
struct Heard
{
    // The message's integer argument, as it was delivered.
    int flags;
    bool colliderHadShape;
    int heightmapWidth;
    NxU32 kitFields;
};
std::vector<Heard> gHeard;
// The probe reads both watched pointers without a null test, so a test that adds a probe sets them
// before the message can arrive.
const TerrainCollider* gWatchedCollider = nullptr;
TerrainData* gWatchedData = nullptr;

// Takes its snapshot while the message is being delivered, because the terrain data may be gone by
// the time the test can check anything.
void ProbeHeardTerrainChanged(void*, int, MessageData& data)
{
    gHeard.push_back(Heard {(int)data.data, gWatchedCollider->GetShape() != nullptr, gWatchedData->GetHeightmap().GetWidth(), GetDynamicsSDK()->getNbHeightFields()});
}

class HeightmapPhysics : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The list is global and would otherwise carry messages over from an earlier test.
        gHeard.clear();
        PhysicsFixture::SetUp();
    }
    void RegisterHandlers() override
    {
        PhysicsFixture::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kTerrainChanged, &ProbeHeardTerrainChanged, kMessageParamInt);
    }

    // Terrain data of side × side samples (a valid resolution) with the world size.
    TerrainData* MakeData(int side, const Vector3f& size)
    {
        TerrainData* data = Make<TerrainData>(kTerrainDataClassID);
        data->SetName("Field");
        // The resolution goes first because the size is spread over the gaps between samples: 64
        // over 33 samples is a spacing of 2.
        data->GetHeightmap().SetResolution(side);
        data->GetHeightmap().SetSize(size);
        return data;
    }

    TerrainCollider* MakeTerrain(TerrainData* data)
    {
        // At the origin, so that world positions in the tests are also positions on the terrain.
        TerrainCollider* terrain = MakeCollider<TerrainCollider>("Terrain", kTerrainColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
        terrain->SetTerrainData(data);
        return terrain;
    }

    // Random normalised heights over the whole grid, x fastest.
    static void Randomise(Heightmap& heightmap, std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> values((size_t)heightmap.GetWidth() * heightmap.GetHeight());
        for (float& value : values)
            value = unit(random);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(heightmap.SetHeights(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), values.data(), false));
    }

    static uint16_t Word(const NxHeightFieldSample& sample)
    {
        // The two bytes after the height, copied raw so that the material and flag bits are
        // compared together.
        uint16_t word;
        memcpy(&word, reinterpret_cast<const uint8_t*>(&sample) + 2, 2);
        return word;
    }

    // Every sample of the kit field is the heightmap's, x its rows and z its columns, with the
    // material word of the index.
    static void ExpectFieldMatches(const Heightmap& heightmap, const NxHeightField& field, int materialIndex)
    {
        // Sizes are asserted first, since the loop below reads the field by the heightmap's
        // dimensions.
        ASSERT_EQ(field.getNbRows(), (NxU32)heightmap.GetWidth());
        ASSERT_EQ(field.getNbColumns(), (NxU32)heightmap.GetHeight());
        // Counted and checked once, so that a wrong field gives one failure instead of one for
        // each of 33 x 33 samples.
        int mismatches = 0;
        for (int x = 0; x < heightmap.GetWidth(); ++x)
            for (int z = 0; z < heightmap.GetHeight(); ++z)
            {
                const NxHeightFieldSample& sample = field.getSample((NxU32)x, (NxU32)z);
                // The word holds the index's low 7 bits in both bytes, with the top bit of the low
                // byte set: index 2 gives 514 + 128 = 642, the bytes 130 and 2.
                mismatches += sample.height != heightmap.GetSample(x, z) || Word(sample) != (materialIndex & 127) * 257 + 128 ? 1 : 0;
            }
        EXPECT_EQ(mismatches, 0);
    }

    // The world height straight below (x, top, z) on the collider's shape.
    static float HeightBelow(const TerrainCollider& collider, float x, float z, float top = 100.0f)
    {
        NxRaycastHit hit;
        // A ray from 100 is 210 long and ends at -110, well below the terrain's base. No shape or
        // no hit gives -1, which no terrain height equals, as they start at 0.
        if (collider.GetShape() == nullptr
            || !collider.GetShape()->raycast(NxRay { Vector3f(x, top, z), Vector3f(0.0f, -1.0f, 0.0f) }, 2.0f * top + 10.0f, NX_RAYCAST_SHAPE, hit, false))
            return -1.0f;
        return hit.worldImpact.y;
    }
};
}

TEST_F(HeightmapPhysics, TheDescriptorCarriesTheGridFormatStrideAndEdgeThreshold)
{
    TerrainData* data = MakeData(33, Vector3f(64.0f, 10.0f, 32.0f));
    const float value = 0.25f;
    ASSERT_TRUE(data->GetHeightmap().SetHeights(3, 5, 1, 1, &value, false));
    NxHeightFieldDesc desc;
    // A marker value: BuildDesc must leave the members it does not fill as they were.
    desc.thickness = -7.0f;
    data->GetHeightmap().BuildDesc(desc);
    EXPECT_EQ(desc.nbRows, 33u);
    EXPECT_EQ(desc.nbColumns, 33u);
    EXPECT_EQ(desc.sampleStride, 4u);
    EXPECT_EQ(desc.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(desc.thickness, -7.0f);
    // z fastest: sample (3, 5) is element 3 * 33 + 5.
    const NxHeightFieldSample* samples = static_cast<const NxHeightFieldSample*>(desc.samples);
    // 0.25 * 32766 = 8191.5, stored as 8192. With the axes swapped the sample would sit at 5 * 33
    // + 3 = 168 instead of 104.
    EXPECT_EQ(samples[3 * 33 + 5].height, 8192);
    EXPECT_EQ(Word(samples[0]), 128);
    // BuildDesc's samples belong to the caller, so they are freed here, after the last look at
    // them.
    Heightmap::FreeDescSamples(desc);

    NxHeightField* field = data->GetHeightmap().GetNxHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getFormat(), 1u);
    EXPECT_EQ(field->getSampleStride(), 4u);
    EXPECT_EQ(field->getConvexEdgeThreshold(), 4.0f);
    EXPECT_EQ(field->getVerticalExtent(), 0.0f);
    EXPECT_EQ(field->getThickness(), 0.0f);
    EXPECT_EQ(field->getFlags(), 0u);
    ExpectFieldMatches(data->GetHeightmap(), *field, 0);
    // A second request returns the field already made.
    EXPECT_EQ(data->GetHeightmap().GetNxHeightField(), field);
}

TEST_F(HeightmapPhysics, AMaterialOfIndex130WritesTheWordOfIndex2AndReloadsTheField)
{
    PhysicMaterial* material = MakeMaterialOfIndex(130);
    ASSERT_EQ(material->GetMaterialIndex(), 130);
    TerrainData* data = MakeData(33, Vector3f(32.0f, 10.0f, 32.0f));
    // The field is made before the material is set, so the new word can reach it only by a reload.
    NxHeightField* field = data->GetHeightmap().GetNxHeightField();
    ASSERT_NE(field, nullptr);
    data->GetHeightmap().SetPhysicMaterial(material);
    EXPECT_EQ(data->GetHeightmap().GetNxHeightField(), field);
    // 130 & 127 = 2, so the word is 642.
    EXPECT_EQ(Word(field->getSample(7, 9)), 2 * 257 + 128);
    ExpectFieldMatches(data->GetHeightmap(), *field, 130);
}

TEST_F(HeightmapPhysics, EditsReloadTheSameFieldByBlockOrWholeAndTheCollidersFollow)
{
    TerrainData* data = MakeData(33, Vector3f(32.0f, 10.0f, 32.0f));
    TerrainCollider* terrain = MakeTerrain(data);
    ASSERT_NE(terrain->GetShape(), nullptr);
    NxHeightField* field = data->GetHeightmap().GetNxHeightField();
    // Compared after the edits to show that no second field was made beside the first.
    const NxU32 fields = GetDynamicsSDK()->getNbHeightFields();

    // A block of 3 along x and 2 along z from (4, 8): the kit gets it as 3 rows of 2 columns.
    const float block[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    ASSERT_TRUE(data->GetHeightmap().SetHeights(4, 8, 3, 2, block, false));
    EXPECT_EQ(data->GetHeightmap().GetNxHeightField(), field);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), fields);
    EXPECT_EQ(field->getSample(5, 9).height, data->GetHeightmap().GetSample(5, 9));
    // Sample (5, 9) is element (9 - 8) * 3 + (5 - 4) = 4 of the block, 0.5, and 0.5 * 32766 =
    // 16383.
    EXPECT_EQ(field->getSample(5, 9).height, 16383);
    ExpectFieldMatches(data->GetHeightmap(), *field, 0);
    // The collider's new shape stands on the new heights (sample spacing 1, height 10).
    EXPECT_NEAR(HeightBelow(*terrain, 5.0f, 9.0f), 5.0f, 1e-3f);
    // Making the shape again must not list the collider twice.
    EXPECT_EQ(data->GetHeightmap().GetColliders().size(), 1u);

    // A new resolution and size reload the same field whole; the shape takes the new size.
    data->GetHeightmap().SetResolution(65);
    // 128 over 65 samples is a spacing of 2, so the last sample, 64, stands at 128.
    data->GetHeightmap().SetSize(Vector3f(128.0f, 10.0f, 128.0f));
    const float top = 1.0f;
    ASSERT_TRUE(data->GetHeightmap().SetHeights(64, 64, 1, 1, &top, false));
    EXPECT_EQ(data->GetHeightmap().GetNxHeightField(), field);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), fields);
    ExpectFieldMatches(data->GetHeightmap(), *field, 0);
    EXPECT_NEAR(HeightBelow(*terrain, 128.0f, 128.0f), 10.0f, 1e-3f);
    // The middle of the last cell, on its diagonal from (63, 63) at 0 to (64, 64) at 10, hence 5.
    // A cell split along the other diagonal would give 0 here.
    EXPECT_NEAR(HeightBelow(*terrain, 127.0f, 127.0f), 5.0f, 1e-3f);
}

TEST_F(HeightmapPhysics, WithoutAPhysicsModuleThereIsNoFieldAndNothingElseChanges)
{
    IPhysics* physics = GetIPhysics();
    // The checks written between here and the restore are EXPECTs: a failed ASSERT would end the
    // test with the module still off.
    SetIPhysics(nullptr);
    TestLogCapture log;
    TerrainData* data = MakeData(33, Vector3f(32.0f, 10.0f, 32.0f));
    const float value = 0.5f;
    EXPECT_TRUE(data->GetHeightmap().SetHeights(2, 2, 1, 1, &value, false));
    data->GetHeightmap().AwakeFromLoad();
    EXPECT_EQ(data->GetHeightmap().GetNxHeightField(), nullptr);
    EXPECT_EQ(data->GetHeightmap().GetSample(2, 2), 16383);
    // The spacing is 1, so 2/32 falls exactly on the raised sample: 16383 / 32766 * 10 = 5.
    EXPECT_NEAR(data->GetHeightmap().GetInterpolatedHeight(2.0f / 32.0f, 2.0f / 32.0f), 5.0f, 1e-3f);
    SetIPhysics(physics);
    // Doing without physics is an ordinary state, so not one line may be logged.
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    // The module back, the field is made on demand from the same samples.
    NxHeightField* field = data->GetHeightmap().GetNxHeightField();
    ASSERT_NE(field, nullptr);
    ExpectFieldMatches(data->GetHeightmap(), *field, 0);
}

TEST_F(HeightmapPhysics, InterpolatedHeightsMatchTheLibrarysTerrainAndTheKitsAtTenThousandPoints)
{
    // The library's own terrain over the same samples, split from (x, z) to (x + 1, z + 1), and
    // rays cast straight down on it; the kit's shape of the terrain collider besides.
    std::mt19937 random(150);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Mostly unequal sides, so that swapped x and z spacings would show.
    const Vector3f sizes[] = {Vector3f(64.0f, 30.0f, 64.0f), Vector3f(200.0f, 80.0f, 100.0f), Vector3f(17.0f, 5.0f, 33.0f), Vector3f(500.0f, 300.0f, 500.0f),
        Vector3f(64.0f, 1.0f, 128.0f)};
    int points = 0;
    for (const Vector3f& size : sizes)
    {
        TerrainData* data = MakeData(65, size);
        Heightmap& heightmap = data->GetHeightmap();
        Randomise(heightmap, random);
        TerrainCollider* terrain = MakeTerrain(data);
        ASSERT_NE(terrain->GetShape(), nullptr);

        const int side = heightmap.GetWidth();
        const Vector3f& scale = heightmap.GetScale();
        std::vector<short> libraryHeights((size_t)side * side);
        // 32767 is above the largest sample, 32766, so the first sample read replaces it.
        short lowest = 32767, highest = 0;
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                const short sample = heightmap.GetSample(x, z);
                // The library wants x fastest while the heightmap stores z fastest, so the samples
                // are transposed. The shape keeps a pointer to this array, which must outlive it.
                libraryHeights[(size_t)z * side + x] = sample;
                lowest = std::min(lowest, sample);
                highest = std::max(highest, sample);
            }
        const float heightScale = scale.y / (float)Heightmap::kMaxHeight;
        btHeightfieldTerrainShape shape(side, side, libraryHeights.data(), heightScale, lowest * heightScale, highest * heightScale, 1, PHY_SHORT, true);
        // Only x and z need the spacing, as heightScale has already turned samples into world
        // heights.
        shape.setLocalScaling(btVector3(scale.x, 1.0f, scale.z));
        btCollisionObject object;
        object.setCollisionShape(&shape);
        // The library centres the shape on the middle of its box, in height between the lowest and
        // highest sample. Moving it by half the size, and by half their sum, puts its corner at
        // the origin and sample 0 at height 0.
        btTransform pose(btQuaternion::getIdentity(), btVector3(0.5f * size.x, 0.5f * (lowest + highest) * heightScale, 0.5f * size.z));
        object.setWorldTransform(pose);

        for (int i = 0; i < 2000; ++i, ++points)
        {
            const float u = unit(random);
            const float v = unit(random);
            // From 10 above the full height to 10 below the base, so the ray crosses the surface
            // wherever it lies between.
            const btVector3 from(u * size.x, size.y + 10.0f, v * size.z);
            const btVector3 to(u * size.x, -10.0f, v * size.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &object, &shape, pose, result);
            ASSERT_TRUE(result.hasHit()) << u << "," << v;
            const float expected = heightmap.GetInterpolatedHeight(u, v);
            // The tolerance grows with the terrain: 0.008 for a height of 80.
            ASSERT_NEAR(result.m_hitPointWorld.y(), expected, 1e-4f * size.y) << "library at " << u << "," << v << " of " << size.x;
            // A miss returns -1 and fails too, since expected is at least 0 and the widest
            // tolerance is 0.03.
            ASSERT_NEAR(HeightBelow(*terrain, u * size.x, v * size.z, size.y + 10.0f), expected, 1e-4f * size.y) << "kit at " << u << "," << v << " of " << size.x;
        }
    }
    // 5 sizes of 2000 points each.
    EXPECT_EQ(points, 10000);
}

TEST_F(HeightmapPhysics, DestroyingTheAssetTellsItsUser256WhileTheHeightmapStandsAndTheColliderHasDroppedItsShape)
{
    TerrainData* data = MakeData(33, Vector3f(32.0f, 10.0f, 32.0f));
    TerrainCollider* terrain = MakeTerrain(data);
    ASSERT_NE(terrain->GetShape(), nullptr);
    // The probe comes after the collider on the game object, so it hears the message after it.
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    terrain->GetGameObjectPtr()->AddComponentInternal(probe);
    // As a user of the terrain data, the game object is told when the data goes.
    data->AddUser(terrain->GetGameObjectPtr());
    gWatchedCollider = terrain;
    gWatchedData = data;
    // Counted while the field still exists, to compare with the count during the message and after
    // it.
    const NxU32 fields = GetDynamicsSDK()->getNbHeightFields();

    // The data pointer is dead after this, so what follows looks at the snapshot, the collider and
    // the kit's count.
    DestroySingleObject(data);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].flags, 256);
    EXPECT_FALSE(gHeard[0].colliderHadShape);
    EXPECT_EQ(gHeard[0].heightmapWidth, 33);
    // The kit field was still there during the message, and the last check finds it gone: it is
    // released after the users are told.
    EXPECT_EQ(gHeard[0].kitFields, fields);
    EXPECT_EQ(terrain->GetShape(), nullptr);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), fields - 1);
}
