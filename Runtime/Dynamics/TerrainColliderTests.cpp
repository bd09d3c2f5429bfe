// Tests of TerrainCollider: the stored form, rays on the height field of a terrain data's
// heightmap (flat, sloped and of Perlin noise), the shared field, the pose that never turns,
// materials of 128 and more, resolutions that do not match the samples, the trees' capsules while
// the world plays, and a car of wheel colliders standing and rolling on the terrain.
#include "Runtime/Dynamics/TerrainCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Builds terrain data, colliders, prefabs and tree instances for the tests, and measures a terrain
// by casting rays straight down on its shape. SetUp turns the playing flag off and TearDown puts
// back the value it found. A test that wants tree capsules turns the flag on before it calls
// MakeTerrain, since the collider looks at the trees while it is being built.
class TerrainColliderTest : public PhysicsFixture
{
protected:
    // Each test says whether the world plays.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
    }

    void TearDown() override
    {
        // Restored before the base class tears down, the reverse of the order in SetUp.
        SetIsWorldPlaying(m_WasPlaying);
        PhysicsFixture::TearDown();
    }

    // Terrain data of width × height samples of the heights (x, z), with the sample spacing and
    // height range of the scale.
    template<class Height>
    TerrainData* MakeData(int width, int height, const Vector3f& scale, Height sample)
    {
        TerrainData* data = Make<TerrainData>(kTerrainDataClassID);
        data->SetName("Ground");
        // The cast widens the product before it is taken, so it is not computed in int. Samples
        // lie x fastest: in a 5 wide map, x 3 of row z 2 is element 13.
        std::vector<int16_t> heights((size_t)width * height);
        for (int z = 0; z < height; ++z)
            for (int x = 0; x < width; ++x)
                heights[(size_t)z * width + x] = sample(x, z);
        data->GetHeightmap().SetScale(scale);
        data->GetHeightmap().SetHeights(width, height, heights);
        return data;
    }

    // 17 samples make 16 cells, so at a spacing of 4 the terrain is 64 units to a side. The tree
    // test's expected positions rest on that size.
    TerrainData* MakeFlat(int size = 17, const Vector3f& scale = Vector3f(4.0f, 20.0f, 4.0f))
    {
        return MakeData(size, size, scale, [](int, int) { return (int16_t)0; });
    }

    TerrainCollider* MakeTerrain(TerrainData* data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        TerrainCollider* terrain = MakeCollider<TerrainCollider>("Terrain", kTerrainColliderClassID, position);
        terrain->SetTerrainData(data);
        return terrain;
    }

    // The world height straight below the point, or NaN when the ray misses.
    static float HeightBelow(const Collider& collider, float x, float z, Vector2f* texcoord = nullptr)
    {
        // The ray starts at y 1000 and runs 2000 down, so it finds surfaces between 1000 and
        // -1000. It is cast on this one shape and not on the scene, so no other collider can catch
        // it. A miss gives NaN, which fails any EXPECT_NEAR because comparisons with NaN are
        // false.
        NxRaycastHit hit;
        if (collider.GetShape() == nullptr
            || !collider.GetShape()->raycast(NxRay { Vector3f(x, 1000.0f, z), Vector3f(0.0f, -1.0f, 0.0f) }, 2000.0f, NX_RAYCAST_SHAPE, hit, false))
            return std::numeric_limits<float>::quiet_NaN();
        // Reached on a hit alone: after a miss the caller's texcoord keeps its old value.
        if (texcoord != nullptr)
            *texcoord = CalculateRaycastTexcoord(const_cast<Collider*>(&collider), Vector2f(hit.u, hit.v), hit.worldImpact, hit.faceID, 0);
        return hit.worldImpact.y;
    }

    // An inactive prefab with the collider of the class (none for 0).
    Korva::GameObject* MakePrefab(int colliderClassID, float radius = 0.5f, float height = 1.0f, const Vector3f& center = Vector3f(0.0f, 0.0f, 0.0f))
    {
        // Radius, height and centre act on a capsule alone; another class ID gets its collider
        // with the sizes that collider starts with.
        Transform* transform = MakeTransform("Tree", Vector3f(0.0f, 0.0f, 0.0f));
        Korva::GameObject* prefab = transform->GetGameObjectPtr();
        prefab->Deactivate(kNormalDeactivate);
        if (colliderClassID == kCapsuleColliderClassID)
        {
            CapsuleCollider* capsule = AddCollider<CapsuleCollider>(*transform, kCapsuleColliderClassID);
            capsule->SetRadius(radius);
            capsule->SetHeight(height);
            capsule->SetCenter(center);
        }
        else if (colliderClassID != 0)
        {
            AddCollider<Collider>(*transform, colliderClassID);
        }
        return prefab;
    }

    // Positions are fractions of the terrain's size, not world units: x 0.5 on a terrain 64 wide
    // stands 32 units in.
    static TreeInstance Tree(float x, float z, int prototype, float widthScale = 1.0f, float heightScale = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.index = prototype;
        tree.widthScale = widthScale;
        tree.heightScale = heightScale;
        return tree;
    }

    bool m_WasPlaying = false;
};
}

TEST_F(TerrainColliderTest, TheStoredFormIsTheBaseThenTheDataAndTheTreeSwitchUnaligned)
{
    // The 21 bytes add up as 8 for the reference, 2 switches, 2 of padding, 8 for the data and 1
    // for the tree switch. Nothing is padded after that last byte, so an added alignment would
    // show as a size of 24.
    TerrainCollider* terrain = Make<TerrainCollider>(kTerrainColliderClassID);
    terrain->Reset();
    terrain->SetCreateTreeColliders(false);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*terrain);
    // Game object reference (8), trigger and enabled (aligned to 12), the data reference (8),
    // the tree switch.
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[8], 0) << "m_IsTrigger";
    EXPECT_EQ(bytes[9], 1) << "m_Enabled";
    // With no data set the reference is written as eight zero bytes. The padding at 10 and 11 is
    // not checked.
    for (size_t i = 12; i < 20; ++i)
        EXPECT_EQ(bytes[i], 0) << "m_TerrainData byte " << i;
    EXPECT_EQ(bytes[20], 0) << "m_CreateTreeColliders";
}

TEST_F(TerrainColliderTest, RaysMeetTheTriangulatedSamplesAtTheScaleOfTheHeightRange)
{
    // A slope along x, a bump, and Perlin noise, each with hits at samples and inside cells.
    TerrainData* slope = MakeData(5, 5, Vector3f(2.0f, 10.0f, 2.0f), [](int x, int) { return (int16_t)(x * 8000); });
    TerrainCollider* ramp = MakeTerrain(slope, Vector3f(100.0f, 0.0f, 0.0f));
    ASSERT_NE(ramp->GetShape(), nullptr);
    // The rise from one sample to the next in world units: a stored 32766 stands for the full
    // height range of 10, so 8000 is about 2.44. The steepest sample, 4 * 8000 = 32000, still fits
    // an int16_t.
    const float step = 8000.0f * 10.0f / 32766.0f;
    // World x 104 is 4 units into the terrain, which at a spacing of 2 is sample 2. The slope does
    // not depend on z, so z 3, between two rows, changes nothing.
    EXPECT_NEAR(HeightBelow(*ramp, 104.0f, 3.0f), 2.0f * step, 1e-3f);
    EXPECT_NEAR(HeightBelow(*ramp, 105.0f, 7.5f), 2.5f * step, 1e-3f);

    const int size = 257;
    // Moves noise of -1 to 1 onto stored heights of 0 to 32766; a noise of 0 becomes 16383, half
    // the range.
    auto noise = [](int x, int z) { return (int16_t)((PerlinNoise::Noise((float)x * 0.05f, (float)z * 0.05f) * 0.5f + 0.5f) * 32766.0f); };
    TerrainData* hills = MakeData(size, size, Vector3f(1.0f, 50.0f, 1.0f), noise);
    TerrainCollider* ground = MakeTerrain(hills, Vector3f(-300.0f, -10.0f, 0.0f));
    ASSERT_NE(ground->GetShape(), nullptr);
    const float unit = 50.0f / 32766.0f;
    for (int i = 0; i < 20; ++i)
    {
        // The multipliers scatter the probes over the map. The remainder by size - 1 keeps x and z
        // at 255 or less, so the neighbours at x + 1 and z + 1 are still samples of the map.
        const int x = (i * 37) % (size - 1);
        const int z = (i * 53) % (size - 1);
        EXPECT_NEAR(HeightBelow(*ground, -300.0f + x, z), -10.0f + noise(x, z) * unit, 1e-3f) << x << "," << z;
        // The heightmap's samples split their cells from (x, z) to (x + 1, z + 1): half across
        // along x and a quarter along z lies in the triangle (x, z), (x + 1, z), (x + 1, z + 1).
        const float inside = noise(x, z) * 0.5f + noise(x + 1, z) * 0.25f + noise(x + 1, z + 1) * 0.25f;
        // The weights 0.5, 0.25 and 0.25 belong to this diagonal. Cells split from (x + 1, z) to
        // (x, z + 1) would weigh the corners 0.25, 0.5 and 0.25, with (x, z + 1) as the third, so
        // the probe tells the two splits apart.
        EXPECT_NEAR(HeightBelow(*ground, -300.0f + x + 0.5f, z + 0.25f), -10.0f + inside * unit, 1e-3f) << x << "," << z;
    }

    // The texture coordinate is the hit's offset over the terrain's size.
    Vector2f texcoord;
    // 257 samples at a spacing of 1 span 256 units: 64 / 256 is 0.25 and 192 / 256 is 0.75. The
    // returned height is not needed here.
    HeightBelow(*ground, -300.0f + 64.0f, 192.0f, &texcoord);
    ExpectNear(texcoord, Vector2f(0.25f, 0.75f), 1e-5f);
}

TEST_F(TerrainColliderTest, TheShapeIsSharedMovesWithoutTurningAndGoesWithItsData)
{
    TerrainData* data = MakeFlat();
    TerrainCollider* first = MakeTerrain(data);
    TerrainCollider* second = MakeTerrain(data, Vector3f(200.0f, 0.0f, 0.0f));
    ASSERT_NE(first->GetShape(), nullptr);
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_EQ(first->GetShape()->getHeightField(), second->GetShape()->getHeightField());
    // Both colliders are registered with the heightmap, which is how changes to the data reach
    // them. The counts further down follow this list.
    EXPECT_EQ(data->GetHeightmap().GetColliders().size(), 2u);

    // The same data again keeps the shape.
    NxShape* shape = first->GetShape();
    first->SetTerrainData(data);
    EXPECT_EQ(first->GetShape(), shape);

    Transform& transform = TransformOf(*first);
    // The quaternion is a turn of 45 degrees about y. If the shape followed it, element (0, 0) of
    // the pose would be about 0.707 instead of 1.
    transform.SetPositionAndRotation(Vector3f(5.0f, 2.0f, -3.0f), Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    const NxMat34 pose = first->GetShape()->getGlobalPose();
    ExpectNear(pose.t, Vector3f(5.0f, 2.0f, -3.0f));
    EXPECT_NEAR(pose.M.Get(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(pose.M.Get(0, 2), 0.0f, 1e-6f);
    // The point lies one unit in from the moved corner along x and z. The field is flat at 0, so
    // the height found is the Transform's y alone.
    EXPECT_NEAR(HeightBelow(*first, 6.0f, -2.0f), 2.0f, 1e-4f);

    // Flags other than 256 are not the collider's; 256 cleans up.
    MessageData other = MessageData::Int(TerrainData::kHeightmapChanged);
    first->GetGameObjectPtr()->SendMessageAny(kTerrainChanged, other);
    EXPECT_NE(first->GetShape(), nullptr);
    MessageData destroyed = MessageData::Int(TerrainData::kTerrainDataDestroyed);
    first->GetGameObjectPtr()->SendMessageAny(kTerrainChanged, destroyed);
    EXPECT_EQ(first->GetShape(), nullptr);
    // The first collider has left the list while the second stays, so the shared field is still in
    // use.
    EXPECT_EQ(data->GetHeightmap().GetColliders().size(), 1u);

    // The data going takes the other collider's shape, and the field with it.
    const NxU32 fields = GetDynamicsSDK()->getNbHeightFields();
    // Destroying the data must reach the remaining collider before the field is released, as its
    // shape stands on that field.
    DestroySingleObject(data);
    EXPECT_EQ(second->GetShape(), nullptr);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), fields - 1);
}

TEST_F(TerrainColliderTest, NewHeightsRebuildTheCollidersAndAMismatchedResolutionGivesNone)
{
    TerrainData* data = MakeFlat(9, Vector3f(1.0f, 10.0f, 1.0f));
    TerrainCollider* terrain = MakeTerrain(data);
    ASSERT_NE(terrain->GetShape(), nullptr);
    // 16383 is half of 32766, so a height range of 10 puts the surface at 5. The collider is not
    // touched here: the heightmap brings the change to it.
    data->GetHeightmap().SetHeights(9, 9, std::vector<int16_t>(81, 16383));
    ASSERT_NE(terrain->GetShape(), nullptr);
    EXPECT_NEAR(HeightBelow(*terrain, 3.0f, 3.0f), 5.0f, 1e-3f);

    TestLogCapture log;
    // 9 x 10 asks for 90 samples and 81 are given. The shape built from the earlier heights must
    // go too, not linger with the old surface.
    data->GetHeightmap().SetHeights(9, 10, std::vector<int16_t>(81, 0));
    EXPECT_EQ(terrain->GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("has a resolution of 9 x 10 that does not match its 81 height samples"));
}

TEST_F(TerrainColliderTest, ADefaultMaterialOf128OrMoreStillMakesTheShapeWithItsIndex)
{
    PhysicMaterial* material = MakeMaterialOfIndex(130);
    ASSERT_GE(material->GetMaterialIndex(), 128);
    TerrainData* data = MakeFlat();
    data->GetHeightmap().SetPhysicMaterial(material);
    TerrainCollider* terrain = MakeTerrain(data);
    ASSERT_NE(terrain->GetShape(), nullptr);
    // The index is held in two parts, the low seven bits in the samples and the rest on the shape.
    // For index 130 the shape carries 128 and the samples 2; the hit below must join them to 130
    // again.
    EXPECT_EQ(terrain->GetShape()->getMaterialIndexHighBits(), material->GetMaterialIndex() & ~0x7F);
    NxRaycastHit hit;
    ASSERT_TRUE(terrain->GetShape()->raycast(NxRay { Vector3f(5.0f, 10.0f, 5.0f), Vector3f(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false));
    EXPECT_EQ(hit.materialIndex, material->GetMaterialIndex());

    // The word of each sample: (index & 127) * 257 + 128, x the kit's row and z its column.
    std::vector<int16_t> heights(17 * 17, 0);
    heights[(size_t)5 * 17 + 3] = 900; // x 3, z 5, given x fastest
    data->GetHeightmap().SetHeights(17, 17, heights);
    // Fetched after SetHeights, so the pointer is to the field that holds the new samples.
    NxHeightField* field = data->GetHeightmap().GetNxHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 17u);
    EXPECT_EQ(field->getSample(3, 5).height, 900);
    uint16_t word;
    // Copies the two bytes behind the 16-bit height. With index 130 the word is 2 * 257 + 128 =
    // 642: the factor 257 puts the low seven bits into both bytes.
    memcpy(&word, reinterpret_cast<const uint8_t*>(&field->getSample(0, 0)) + 2, 2);
    EXPECT_EQ(word, (material->GetMaterialIndex() & 127) * 257 + 128);
}

TEST_F(TerrainColliderTest, TreesGetCapsulesFromTheirPrefabsWhileTheWorldPlays)
{
    TerrainData* data = MakeFlat(17, Vector3f(4.0f, 20.0f, 4.0f));
    std::vector<TreePrototype> prototypes(3);
    prototypes[0].prefab = MakePrefab(kCapsuleColliderClassID, 0.5f, 1.0f, Vector3f(0.5f, 1.0f, 0.25f));
    prototypes[1].prefab = MakePrefab(kBoxColliderClassID);
    prototypes[2].prefab = MakePrefab(kSphereColliderClassID);
    data->SetTreePrototypes(prototypes);
    // The second tree names prototype 3 where 0 to 2 exist, and accounts for the one logged
    // message. The box and sphere prefabs are passed over without a message, which leaves the two
    // capsule trees.
    data->SetTreeInstances({ Tree(0.5f, 0.5f, 0, 2.0f, 1.0f), Tree(0.25f, 0.25f, 3), Tree(0.1f, 0.1f, 1), Tree(0.2f, 0.2f, 2),
        Tree(0.75f, 0.25f, 0, -2.0f, 3.0f) });

    // Outside play there are none.
    TerrainCollider* still = MakeTerrain(data, Vector3f(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(still->GetShape(), nullptr);
    EXPECT_TRUE(still->GetTreeShapes().empty());

    // Turned on after the first terrain is built and before the second, so the same data gives
    // both results.
    SetIsWorldPlaying(true);
    TestLogCapture log;
    TerrainCollider* terrain = MakeTerrain(data, Vector3f(10.0f, 1.0f, 20.0f));
    EXPECT_EQ(log.Count("Prototype for tree missing."), 1);
    ASSERT_EQ(terrain->GetTreeShapes().size(), 2u);
    // Width scale 2: radius 1, and the cylinder part vanishes (1 - 2 × 1 is below 0).
    NxShape* wide = terrain->GetTreeShapes()[0];
    EXPECT_EQ(wide->getType(), NX_SHAPE_CAPSULE);
    EXPECT_FLOAT_EQ(wide->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(wide->getHeight(), 1e-5f);
    EXPECT_EQ(wide->userData, terrain);
    // The tree stands at 0.5 * 64 = 32 along both axes. The prefab's centre (0.5, 1, 0.25) is
    // scaled by width 2 in x and z and by height 1 in y, giving (1, 1, 0.5).
    ExpectNear(wide->getGlobalPose().t, Vector3f(10.0f + 32.0f + 1.0f, 1.0f + 1.0f, 20.0f + 32.0f + 0.5f));
    // Width scale -2: the same radius, the centre's x and z offsets turned round.
    NxShape* mirrored = terrain->GetTreeShapes()[1];
    EXPECT_FLOAT_EQ(mirrored->getRadius(), 1.0f);
    // Height 1 times scale 3, less two radii of 1, leaves a cylinder part of 1.
    EXPECT_FLOAT_EQ(mirrored->getHeight(), 1.0f);
    ExpectNear(mirrored->getGlobalPose().t, Vector3f(10.0f + 48.0f - 1.0f, 1.0f + 3.0f, 20.0f + 16.0f - 0.5f));

    // Cleaning up takes the trees' actors.
    NxScene& scene = wide->getActor().getScene();
    const NxU32 actors = scene.getNbActors();
    terrain->Cleanup();
    EXPECT_TRUE(terrain->GetTreeShapes().empty());
    // Two trees and the terrain's own actor.
    EXPECT_EQ(scene.getNbActors(), actors - 3);
}

TEST_F(TerrainColliderTest, ARefusedTreeReleasesTheTreesBeforeItAndKeepsTheHeightField)
{
    TerrainData* data = MakeFlat();
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = MakePrefab(kCapsuleColliderClassID, 0.5f, 2.0f, Vector3f(1.0f, 0.0f, 0.0f));
    data->SetTreePrototypes(prototypes);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN width scale spoils the third tree's radius and offset. Two good trees stand before
    // it and one after, so the empty list below shows that the first two were released and that
    // the last was not kept.
    data->SetTreeInstances({ Tree(0.1f, 0.1f, 0), Tree(0.2f, 0.2f, 0), Tree(0.3f, 0.3f, 0, nan), Tree(0.4f, 0.4f, 0) });
    SetIsWorldPlaying(true);
    // Counted after the prefabs exist and before the terrain does, so the difference is what
    // MakeTerrain added.
    const NxU32 actors = GetDynamicsScene()->getNbActors();
    TestLogCapture log;
    TerrainCollider* terrain = MakeTerrain(data);
    EXPECT_TRUE(log.Contains("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?"));
    ASSERT_NE(terrain->GetShape(), nullptr);
    EXPECT_TRUE(terrain->GetTreeShapes().empty());
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actors + 1) << "the terrain's own actor alone";
}

TEST_F(TerrainColliderTest, ACarOnFourWheelsSettlesAtItsWeightOverTheSpringsAndRolls)
{
    // 33 samples at a spacing of 4 span 128 units; the offset of -64 puts the car at the terrain's
    // middle.
    MakeTerrain(MakeFlat(33, Vector3f(4.0f, 20.0f, 4.0f)), Vector3f(-64.0f, 0.0f, -64.0f));
    const float mass = 400.0f;
    const float spring = 20000.0f;
    Rigidbody* car = MakeBody("Car", Vector3f(0.0f, 1.0f, 0.0f));
    car->SetMass(mass);
    BoxCollider* chassis = AddCollider<BoxCollider>(TransformOf(*car), kBoxColliderClassID);
    chassis->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
    car->SetMass(mass);
    std::vector<WheelCollider*> wheels;
    // The corners are symmetric about the body in x and z, so at rest each wheel carries a quarter
    // of the weight.
    const float corners[4][2] = { { -1.0f, 1.5f }, { 1.0f, 1.5f }, { -1.0f, -1.5f }, { 1.0f, -1.5f } };
    for (const auto& corner : corners)
    {
        Transform* at = MakeTransform("Wheel", Vector3f(corner[0], 1.0f, corner[1]), &TransformOf(*car));
        WheelCollider* wheel = AddCollider<WheelCollider>(*at, kWheelColliderClassID);
        wheel->SetRadius(0.4f);
        wheel->SetSuspensionDistance(0.5f);
        JointSpring suspension;
        suspension.spring = spring;
        suspension.damper = 2000.0f;
        wheel->SetSuspensionSpring(suspension);
        ASSERT_NE(wheel->GetShape(), nullptr);
        wheels.push_back(wheel);
    }
    Step(250);
    // At rest the four springs hold the weight: 400 * 9.81 / 80000 is about 0.049 units of
    // compression.
    const float expected = mass * 9.81f / (4.0f * spring);
    for (WheelCollider* wheel : wheels)
    {
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        ASSERT_TRUE(wheel->IsGrounded());
        const Vector3f top = wheel->GetGlobalCenter();
        // The travel of 0.5 less what remains between the wheel's lower edge and the ground. A
        // centre standing 0.851 above the ground gives 0.5 - (0.851 - 0.4) = 0.049.
        const float compression = 0.5f - (top.y - 0.4f - hit.point.y);
        EXPECT_NEAR(compression, expected, expected * 0.05f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        ExpectNear(hit.normal, Vector3f(0.0f, 1.0f, 0.0f), 1e-4f);
        EXPECT_NEAR(hit.force, mass * 9.81f / 4.0f, mass * 9.81f / 4.0f * 0.05f);
        EXPECT_EQ(hit.collider->GetClassID(), kTerrainColliderClassID);
    }

    car->SetVelocity(Vector3f(0.0f, 0.0f, 6.0f));
    Step(15);
    const float speed = car->GetVelocity().z;
    ASSERT_GT(speed, 5.0f);
    // A wheel that rolls without sliding turns speed / circumference times a second. At 6 units a
    // second and radius 0.4 that is about 2.39 turns, or 143 a minute.
    for (WheelCollider* wheel : wheels)
        EXPECT_NEAR(wheel->GetRpm(), speed / (2.0f * 3.14159265f * 0.4f) * 60.0f, speed / (2.0f * 3.14159265f * 0.4f) * 60.0f * 0.05f);
}
