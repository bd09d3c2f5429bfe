// Tests of the kit's height fields and wheels on their own: rays on the triangulated samples and
// their holes, materials of 128 and more, shared fields, bodies resting on a field, a car on four
// wheels settling, rolling and driving, and the values the wheel refuses.
#include "External/PhysicsKit/NxWheelShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxRecordingErrorStream.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
const float kWheelStep = 0.02f;
const float kWheelGravity = 9.81f;

class PhysicsKitWheel : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, -kWheelGravity, 0.0f);
        desc.maxTimestep = kWheelStep;
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override
    {
        if (sdk != nullptr)
            sdk->release();
    }

    // Samples of the heights (row, column), all of the material, row after row.
    static std::vector<NxHeightFieldSample> Samples(NxU32 rows, NxU32 columns, std::function<int16_t(NxU32, NxU32)> height, uint8_t material = 0, bool mainDiagonal = false)
    {
        std::vector<NxHeightFieldSample> samples(rows * columns);
        for (NxU32 row = 0; row < rows; ++row)
            for (NxU32 column = 0; column < columns; ++column)
            {
                NxHeightFieldSample& sample = samples[row * columns + column];
                sample = NxHeightFieldSample();
                sample.height = height(row, column);
                sample.materialIndex0 = material;
                sample.materialIndex1 = material;
                sample.tessFlag = mainDiagonal ? 1 : 0;
            }
        return samples;
    }

    // A field of rows × columns samples of the heights (row, column), all of the material; with
    // mainDiagonal its cells split from (row, column) to (row + 1, column + 1).
    NxHeightField* Field(NxU32 rows, NxU32 columns, std::function<int16_t(NxU32, NxU32)> height, uint8_t material = 0, bool mainDiagonal = false)
    {
        const std::vector<NxHeightFieldSample> samples = Samples(rows, columns, height, material, mainDiagonal);
        NxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples = samples.data();
        return sdk->createHeightField(desc);
    }

    // A static actor of the field at the position.
    NxShape* Terrain(NxHeightField* field, const NxVec3& position, float heightScale, float spacing, NxMaterialIndex highBits = 0, NxMaterialIndex hole = 0)
    {
        NxHeightFieldShapeDesc shape;
        shape.heightField = field;
        shape.heightScale = heightScale;
        shape.rowScale = spacing;
        shape.columnScale = spacing;
        shape.materialIndexHighBits = highBits;
        shape.holeMaterial = hole;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        return actor != nullptr ? actor->getShapes()[0] : nullptr;
    }

    // A box body of the mass on four wheels (radius 0.4, travel 0.5) at its corners; the wheels
    // in order front left, front right, back left, back right.
    NxActor* Car(const NxVec3& position, float mass, float spring, float damper, std::vector<NxWheelShape*>& wheels)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(1.0f, 0.25f, 2.0f);
        std::vector<NxWheelShapeDesc> wheelDescs(4);
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        const float corners[4][2] = { { -1.0f, 1.5f }, { 1.0f, 1.5f }, { -1.0f, -1.5f }, { 1.0f, -1.5f } };
        for (int i = 0; i < 4; ++i)
        {
            NxWheelShapeDesc& wheel = wheelDescs[i];
            wheel.radius = 0.4f;
            wheel.suspensionTravel = 0.5f;
            wheel.suspension.spring = spring;
            wheel.suspension.damper = damper;
            wheel.inverseWheelMass = 1.0f;
            wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
            wheel.longitudalTireForceFunction = NxTireFunctionDesc { 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f };
            wheel.lateralTireForceFunction = NxTireFunctionDesc { 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f };
            wheel.localPose.t = NxVec3(corners[i][0], 0.0f, corners[i][1]);
            desc.shapes.push_back(&wheel);
        }
        NxBodyDesc body;
        body.mass = mass;
        body.sleepLinearVelocity = 0.0f;
        body.sleepAngularVelocity = 0.0f;
        desc.body = &body;
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        wheels.clear();
        if (actor != nullptr)
            for (NxU32 i = 1; i < actor->getNbShapes(); ++i)
                wheels.push_back(actor->getShapes()[i]->isWheel());
        return actor;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(kWheelStep);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    NxRecordingErrorStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
}

TEST_F(PhysicsKitWheel, RaysMeetTheFieldOnItsTriangulatedSamplesAndPassOverHoles)
{
    // A slope rising along the rows, and a bump of one raised sample at (2, 2).
    NxHeightField* slope = Field(5, 5, [](NxU32 row, NxU32) { return (int16_t)(row * 1000); });
    NxShape* ramp = Terrain(slope, NxVec3(10.0f, 0.0f, 0.0f), 0.001f, 2.0f);
    NxHeightField* bump = Field(5, 5, [](NxU32 row, NxU32 column) { return (int16_t)(row == 2 && column == 2 ? 3000 : 0); });
    NxShape* hill = Terrain(bump, NxVec3(-20.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(hill, nullptr);
    struct Case
    {
        const char* name;
        NxShape* shape;
        NxVec3 origin;
        float height;
    };
    const Case cases[] = {
        { "slope at a sample", ramp, NxVec3(14.0f, 50.0f, 3.0f), 2.0f },
        { "slope between samples", ramp, NxVec3(13.0f, 50.0f, 5.0f), 1.5f },
        { "bump top", hill, NxVec3(-18.0f, 50.0f, 2.0f), 3.0f },
        // Halfway from the raised corner to a low one, and a quarter of the way across the cell
        // from it: the diagonal from (row + 1, column) to (row, column + 1) splits the cell.
        { "bump side", hill, NxVec3(-18.5f, 50.0f, 2.0f), 1.5f },
        { "bump inside", hill, NxVec3(-17.75f, 50.0f, 2.25f), 1.5f },
        { "bump diagonal", hill, NxVec3(-17.5f, 50.0f, 2.5f), 0.0f },
    };
    for (const Case& c : cases)
    {
        NxRaycastHit hit;
        ASSERT_TRUE(c.shape->raycast(NxRay { c.origin, NxVec3(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false)) << c.name;
        EXPECT_NEAR(hit.worldImpact.y, c.height, 1e-3f) << c.name;
        EXPECT_NEAR(hit.distance, 50.0f - c.height, 1e-3f) << c.name;
        EXPECT_GT(hit.worldNormal.y, 0.0f) << c.name;
    }
    // Beside the field and from below, nothing.
    NxRaycastHit hit;
    EXPECT_FALSE(ramp->raycast(NxRay { NxVec3(30.0f, 50.0f, 3.0f), NxVec3(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false));
    EXPECT_FALSE(ramp->raycast(NxRay { NxVec3(14.0f, -5.0f, 3.0f), NxVec3(0.0f, 1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false));

    // A field of hole material 1 lets the ray through to the ground below.
    NxHeightField* holed = Field(3, 3, [](NxU32, NxU32) { return (int16_t)1000; }, 1);
    NxShape* roof = Terrain(holed, NxVec3(40.0f, 0.0f, 0.0f), 0.001f, 1.0f, 0, 1);
    NxShape* floor = Terrain(Field(3, 3, [](NxU32, NxU32) { return (int16_t)0; }), NxVec3(40.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    EXPECT_FALSE(roof->raycast(NxRay { NxVec3(41.0f, 5.0f, 1.0f), NxVec3(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false));
    ASSERT_EQ(scene->raycastClosestShape(NxRay { NxVec3(41.0f, 5.0f, 1.0f), NxVec3(0.0f, -1.0f, 0.0f) }, NX_ALL_SHAPES, hit), floor);
    EXPECT_NEAR(hit.worldImpact.y, 0.0f, 1e-4f);
}

// The world height straight below (x, z) on the shape, or -1 when the ray misses.
float HeightBelow(const NxShape& shape, float x, float z)
{
    NxRaycastHit hit;
    return shape.raycast(NxRay { NxVec3(x, 50.0f, z), NxVec3(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false) ? hit.worldImpact.y : -1.0f;
}

TEST_F(PhysicsKitWheel, TheTessellationFlagSplitsTheCellFromItsFirstCornerForRaysAndSweeps)
{
    // One raised sample at (2, 2), of height 3; the cell from it either splits along the diagonal
    // through it (flag set) or along the other one, whose corners are both 0.
    auto bump = [](NxU32 row, NxU32 column) { return (int16_t)(row == 2 && column == 2 ? 3000 : 0); };
    NxShape* split = Terrain(Field(5, 5, bump, 0, true), NxVec3(0.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    NxShape* crossed = Terrain(Field(5, 5, bump, 0, false), NxVec3(0.0f, 0.0f, 100.0f), 0.001f, 1.0f);
    ASSERT_NE(split, nullptr);
    ASSERT_NE(crossed, nullptr);
    struct Case
    {
        const char* name;
        float row, column, mainDiagonal, otherDiagonal;
    };
    const Case cases[] = {
        { "centre", 2.5f, 2.5f, 1.5f, 0.0f },
        { "on the main diagonal", 2.25f, 2.25f, 2.25f, 1.5f },
        { "below the main diagonal", 2.75f, 2.25f, 0.75f, 0.0f },
        { "above the main diagonal", 2.25f, 2.75f, 0.75f, 0.0f },
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(HeightBelow(*split, c.row, c.column), c.mainDiagonal, 1e-4f) << c.name;
        EXPECT_NEAR(HeightBelow(*crossed, c.row, 100.0f + c.column), c.otherDiagonal, 1e-4f) << c.name;
    }
    // A small sphere swept down meets the triangles the library hands to collision (a little
    // above the centre where it rests on a slope).
    const float radius = 0.001f;
    for (NxShape* shape : { split, crossed })
    {
        const float z = shape == split ? 2.5f : 102.5f;
        NxSweepQueryHit hit;
        ASSERT_EQ(scene->linearSphereSweep(NxSphere { NxVec3(2.5f, 10.0f, z), radius }, NxVec3(0.0f, -20.0f, 0.0f), NX_SF_STATICS, nullptr, 1, &hit, nullptr), 1u);
        EXPECT_NEAR(10.0f - 20.0f * hit.t - radius, shape == split ? 1.5f : 0.0f, 0.01f);
    }
}

TEST_F(PhysicsKitWheel, AFieldReloadsInPlaceWholeOrByBlockAndRefusesWhatDoesNotFit)
{
    NxHeightField* field = Field(5, 5, [](NxU32, NxU32) { return (int16_t)0; });
    NxShape* ground = Terrain(field, NxVec3(0.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    ASSERT_NE(ground, nullptr);

    // Two rows of three samples from (1, 2), each row padded to 16 bytes.
    const NxU32 rowBytes = 16;
    std::vector<uint8_t> block(2 * rowBytes, 0xEE);
    for (NxU32 i = 0; i < 2; ++i)
        for (NxU32 j = 0; j < 3; ++j)
        {
            NxHeightFieldSample sample = NxHeightFieldSample();
            sample.height = (int16_t)(1000 * (i + 1) + 100 * j);
            sample.materialIndex0 = 5;
            memcpy(&block[i * rowBytes + j * sizeof(sample)], &sample, sizeof(sample));
        }
    ASSERT_TRUE(field->updateBlock(1, 2, 2, 3, rowBytes, block.data()));
    for (NxU32 row = 0; row < 5; ++row)
        for (NxU32 column = 0; column < 5; ++column)
        {
            const bool inside = row >= 1 && row < 3 && column >= 2;
            EXPECT_EQ(field->getSample(row, column).height, inside ? (int16_t)(1000 * row + 100 * (column - 2)) : 0) << row << "," << column;
            EXPECT_EQ(field->getTriangleMaterial(row, column, false), inside ? 5 : 0) << row << "," << column;
        }
    EXPECT_NEAR(HeightBelow(*ground, 2.0f, 3.5f), 2.15f, 1e-4f);
    // A ray down the far edge meets the last cell.
    EXPECT_NEAR(HeightBelow(*ground, 2.0f, 4.0f), 2.2f, 1e-4f);

    struct Refused
    {
        const char* name;
        NxU32 rowStart, columnStart, rows, columns, rowBytes;
    };
    const Refused refused[] = {
        { "past the last row", 4, 0, 2, 3, 16 },
        { "past the last column", 0, 3, 2, 3, 16 },
        { "rows shorter than their samples", 0, 0, 2, 3, 8 },
        { "a start that wraps", 0xFFFFFFFFu, 0, 2, 3, 16 },
    };
    for (const Refused& r : refused)
    {
        stream.errors.clear();
        EXPECT_FALSE(field->updateBlock(r.rowStart, r.columnStart, r.rows, r.columns, r.rowBytes, block.data())) << r.name;
        EXPECT_EQ(stream.errors.size(), 1u) << r.name;
    }
    EXPECT_EQ(field->getSample(1, 2).height, 1000);

    // A whole reload at another size keeps the field; the shape made before it stays valid and a
    // new one sees the new grid.
    const std::vector<NxHeightFieldSample> samples = Samples(9, 9, [](NxU32 row, NxU32) { return (int16_t)(row * 500); });
    NxHeightFieldDesc desc;
    desc.nbRows = 9;
    desc.nbColumns = 9;
    desc.samples = samples.data();
    ASSERT_TRUE(field->loadFromDesc(desc));
    EXPECT_EQ(field->getNbRows(), 9u);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    NxShape* wider = Terrain(field, NxVec3(50.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    ASSERT_NE(wider, nullptr);
    EXPECT_NEAR(HeightBelow(*wider, 57.0f, 7.5f), 3.5f, 1e-4f);
    scene->releaseActor(ground->getActor());
    Step();

    stream.errors.clear();
    desc.nbColumns = 1;
    EXPECT_FALSE(field->loadFromDesc(desc));
    EXPECT_EQ(stream.errors.size(), 1u);
    EXPECT_EQ(field->getNbColumns(), 9u);
}

TEST_F(PhysicsKitWheel, MaterialsOf128AndMoreAreTheHighBitsAboveTheSamplesAndFieldsAreShared)
{
    NxHeightField* field = Field(3, 3, [](NxU32, NxU32) { return (int16_t)0; }, 130 & 0x7F);
    NxShape* first = Terrain(field, NxVec3(0.0f, 0.0f, 0.0f), 0.001f, 1.0f, 130 & ~0x7F);
    ASSERT_NE(first, nullptr);
    NxRaycastHit hit;
    ASSERT_TRUE(first->raycast(NxRay { NxVec3(1.0f, 5.0f, 1.0f), NxVec3(0.0f, -1.0f, 0.0f) }, 100.0f, NX_RAYCAST_SHAPE, hit, false));
    EXPECT_EQ(hit.materialIndex, 130);
    // High bits with any of their low seven set are refused.
    EXPECT_EQ(Terrain(field, NxVec3(0.0f, 0.0f, 0.0f), 0.001f, 1.0f, 130 >> 7), nullptr);

    NxShape* second = Terrain(field, NxVec3(10.0f, 0.0f, 0.0f), 0.001f, 1.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(field->getReferenceCount(), 2u);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    scene->releaseActor(first->getActor());
    scene->releaseActor(second->getActor());
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
}

TEST_F(PhysicsKitWheel, ABoxComesToRestOnTheField)
{
    Terrain(Field(9, 9, [](NxU32, NxU32) { return (int16_t)2000; }), NxVec3(-8.0f, 0.0f, -8.0f), 0.001f, 2.0f);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    NxBodyDesc body;
    body.mass = 1.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0.3f, 4.0f, 0.7f);
    NxActor* actor = scene->createActor(desc);
    Step(150);
    EXPECT_NEAR(actor->getGlobalPosition().y, 2.5f, 0.05f);
}

TEST_F(PhysicsKitWheel, ACarSettlesAtItsWeightOverTheSpringsAndRollsAtItsSpeed)
{
    Terrain(Field(65, 65, [](NxU32, NxU32) { return (int16_t)0; }), NxVec3(-64.0f, 0.0f, -64.0f), 0.001f, 2.0f);
    const float mass = 400.0f;
    const float spring = 20000.0f;
    std::vector<NxWheelShape*> wheels;
    NxActor* car = Car(NxVec3(0.0f, 1.0f, 0.0f), mass, spring, 2000.0f, wheels);
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(wheels.size(), 4u);
    Step(250);
    const float expected = mass * kWheelGravity / (4.0f * spring);
    for (NxWheelShape* wheel : wheels)
    {
        NxWheelContactData contact;
        ASSERT_NE(wheel->getContact(contact), nullptr);
        EXPECT_NEAR(wheel->getSuspensionTravel() - contact.contactPosition, expected, expected * 0.05f);
        EXPECT_NEAR(contact.contactForce, mass * kWheelGravity / 4.0f, mass * kWheelGravity / 4.0f * 0.05f);
        EXPECT_NEAR(contact.contactNormal.y, 1.0f, 1e-4f);
    }

    // Pushed along its Z, it rolls freely: the axles turn at the speed over the radius, and the
    // spin they took (inertia 1 each) is what the body lost.
    car->setLinearVelocity(NxVec3(0.0f, 0.0f, 5.0f));
    Step(10);
    const float speed = car->getLinearVelocity().z;
    EXPECT_NEAR(speed, 5.0f * mass / (mass + 4.0f / (0.4f * 0.4f)), 0.05f);
    for (NxWheelShape* wheel : wheels)
        EXPECT_NEAR(wheel->getAxleSpeed() * 0.4f, speed, speed * 0.05f);

    // Driven, it speeds up; braked, it stops.
    for (NxWheelShape* wheel : wheels)
        wheel->setMotorTorque(200.0f);
    Step(50);
    EXPECT_GT(car->getLinearVelocity().z, speed + 1.0f);
    for (NxWheelShape* wheel : wheels)
    {
        wheel->setMotorTorque(0.0f);
        wheel->setBrakeTorque(5000.0f);
    }
    Step(200);
    EXPECT_NEAR(car->getLinearVelocity().z, 0.0f, 0.05f);
    EXPECT_NEAR(car->getLinearVelocity().x, 0.0f, 0.05f);
}

TEST_F(PhysicsKitWheel, TheWheelRefusesValuesOutsideItsRules)
{
    NxWheelShapeDesc desc;
    EXPECT_TRUE(desc.isValid());
    struct Case
    {
        const char* name;
        std::function<void(NxWheelShapeDesc&)> change;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "radius 0", [](NxWheelShapeDesc& d) { d.radius = 0.0f; } },
        { "negative travel", [](NxWheelShapeDesc& d) { d.suspensionTravel = -0.1f; } },
        { "inverse mass 0", [](NxWheelShapeDesc& d) { d.inverseWheelMass = 0.0f; } },
        { "negative brake", [](NxWheelShapeDesc& d) { d.brakeTorque = -1.0f; } },
        { "motor not finite", [nan](NxWheelShapeDesc& d) { d.motorTorque = nan; } },
        { "steer not finite", [](NxWheelShapeDesc& d) { d.steerAngle = std::numeric_limits<float>::infinity(); } },
        { "negative damper", [](NxWheelShapeDesc& d) { d.suspension.damper = -1.0f; } },
        { "extremum at the asymptote", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteSlip = d.lateralTireForceFunction.extremumSlip; } },
        { "extremum value 0", [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumValue = 0.0f; } },
        { "negative stiffness", [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.stiffnessFactor = -1.0f; } },
    };
    for (const Case& c : cases)
    {
        NxWheelShapeDesc changed;
        c.change(changed);
        EXPECT_FALSE(changed.isValid()) << c.name;
    }

    std::vector<NxWheelShape*> wheels;
    ASSERT_NE(Car(NxVec3(0.0f, 1.0f, 0.0f), 100.0f, 1000.0f, 100.0f, wheels), nullptr);
    NxWheelShape& wheel = *wheels[0];
    wheel.setMotorTorque(10.0f);
    wheel.setSteerAngle(0.5f);
    stream.errors.clear();
    wheel.setMotorTorque(nan);
    wheel.setSteerAngle(-std::numeric_limits<float>::infinity());
    wheel.setBrakeTorque(-1.0f);
    EXPECT_EQ(stream.errors.size(), 3u);
    EXPECT_EQ(wheel.getMotorTorque(), 10.0f);
    EXPECT_EQ(wheel.getSteerAngle(), 0.5f);
    EXPECT_EQ(wheel.getBrakeTorque(), 0.0f);
    // The wheel is no part of the body: it gives it no mass and rays pass it by.
    NxRaycastHit hit;
    EXPECT_FALSE(wheel.raycast(NxRay { NxVec3(-1.0f, 5.0f, 1.5f), NxVec3(0.0f, -1.0f, 0.0f) }, 10.0f, NX_RAYCAST_SHAPE, hit, false));
}
