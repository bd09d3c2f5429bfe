// One fixed step of a body on four wheels and 200 boxes resting on a height field of 257 × 257
// samples: through the kit layer (its wheel shapes, their rays and tire forces, and its height
// field), against a raycast vehicle of four wheels and the same boxes on the same heights in the
// library's height-field terrain, stepped by the library directly. Nothing sleeps, so that every
// iteration solves the same contacts; the car rolls at a steady speed.
#include "External/PhysicsKit/NxWheelShape.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <memory>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
// 257 samples a side make 256 cells, so at a spacing of 1 the field covers 0 to 256 along x and z.
// Both benchmarks build their ground from these constants, and a change here reaches both.
const int kFieldSize = 257;
const float kSpacing = 1.0f;
// Turns a raw 16-bit sample into a world height: the mean sample of 16383 becomes 16383 * 4 /
// 32766 = 2 units.
const float kHeightScale = 4.0f / 32766.0f;
const int kBoxCount = 200;
const float kWheelStep = 0.02f;
const float kCarMass = 800.0f;
const float kWheelRadius = 0.4f;
const float kTravel = 0.4f;
const float kCorners[4][2] = { { -0.9f, 1.4f }, { 0.9f, 1.4f }, { -0.9f, -1.4f }, { 0.9f, -1.4f } };

// Gentle waves, the same samples on both sides (row along x, column along z).
int16_t Sample(int row, int column)
{
    // The wave stays between 8383 and 24383, inside the range of int16_t, so the cast cannot
    // overflow. Scaled, the ground lies between about 1.02 and 2.98.
    return (int16_t)(16383.0f + 8000.0f * std::sin((float)row * 0.05f) * std::cos((float)column * 0.04f));
}

float GroundHeight(float x, float z)
{
    // Coordinates are cut to whole numbers and used as sample indices, which holds only while
    // kSpacing is 1 and x and z are not negative. There is no interpolation, so the height is
    // exact on a sample and approximate between samples.
    return (float)Sample((int)x, (int)z) * kHeightScale;
}

// Boxes in a grid across the field, each just above the ground.
btVector3 BoxPosition(int index)
{
    // Twenty boxes to a line, 8 units apart: index 45 gives x = 40 + 5 * 8 = 80 and z = 40 + 2 * 8
    // = 56. These are whole numbers, so GroundHeight reads the very sample under the box's centre.
    // The last box, 199, stands at (192, 112), well inside the field.
    const float x = 40.0f + (float)(index % 20) * 8.0f;
    const float z = 40.0f + (float)(index / 20) * 8.0f;
    return btVector3(x, GroundHeight(x, z) + 1.0f, z);
}

// Only x and z are used. Both benchmarks work out the height themselves, 1.2 above the ground at
// this point, and z = 20 puts the car before the first line of boxes at z = 40.
const btVector3 kCarStart(128.0f, 0.0f, 20.0f);

void WheelsThroughTheKit(benchmark::State& state)
{
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc());
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = NxVec3(0.0f, -9.81f, 0.0f);
    NxScene* scene = sdk->createScene(sceneDesc);
    scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);

    std::vector<NxHeightFieldSample> samples((size_t)kFieldSize * kFieldSize);
    for (int row = 0; row < kFieldSize; ++row)
        for (int column = 0; column < kFieldSize; ++column)
        {
            // Samples lie row after row here, at row * 257 + column. The library side below stores
            // the same heights the other way round.
            NxHeightFieldSample& sample = samples[(size_t)row * kFieldSize + column];
            sample = NxHeightFieldSample();
            sample.height = Sample(row, column);
        }
    NxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = kFieldSize;
    fieldDesc.nbColumns = kFieldSize;
    fieldDesc.samples = samples.data();
    NxHeightFieldShapeDesc ground;
    ground.heightField = sdk->createHeightField(fieldDesc);
    ground.heightScale = kHeightScale;
    ground.rowScale = kSpacing;
    ground.columnScale = kSpacing;
    NxActorDesc groundDesc;
    groundDesc.shapes.push_back(&ground);
    scene->createActor(groundDesc);

    for (int i = 0; i < kBoxCount; ++i)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        NxBodyDesc body;
        body.mass = 1.0f;
        // With both thresholds at 0 the body does not come to count as slow enough to sleep. It is
        // the counterpart of DISABLE_DEACTIVATION on the library side, and both must stay or the
        // two timings would cover different work.
        body.sleepLinearVelocity = 0.0f;
        body.sleepAngularVelocity = 0.0f;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &body;
        const btVector3 position = BoxPosition(i);
        desc.globalPose.t = NxVec3(position.x(), position.y(), position.z());
        scene->createActor(desc);
    }

    NxBoxShapeDesc chassis;
    chassis.dimensions = NxVec3(1.0f, 0.3f, 2.0f);
    // Sized once, before the loop: the actor descriptor stores the addresses of these elements,
    // and growing the vector afterwards would leave those pointers dangling.
    std::vector<NxWheelShapeDesc> wheelDescs(4);
    NxActorDesc carDesc;
    carDesc.shapes.push_back(&chassis);
    for (int i = 0; i < 4; ++i)
    {
        NxWheelShapeDesc& wheel = wheelDescs[(size_t)i];
        wheel.radius = kWheelRadius;
        wheel.suspensionTravel = kTravel;
        wheel.suspension.spring = 40000.0f;
        wheel.suspension.damper = 4000.0f;
        wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
        wheel.longitudalTireForceFunction = NxTireFunctionDesc { 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f };
        wheel.lateralTireForceFunction = NxTireFunctionDesc { 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f };
        wheel.localPose.t = NxVec3(kCorners[i][0], 0.0f, kCorners[i][1]);
        carDesc.shapes.push_back(&wheel);
    }
    NxBodyDesc carBody;
    carBody.mass = kCarMass;
    carBody.sleepLinearVelocity = 0.0f;
    carBody.sleepAngularVelocity = 0.0f;
    carDesc.body = &carBody;
    carDesc.globalPose.t = NxVec3(kCarStart.x(), GroundHeight(kCarStart.x(), kCarStart.z()) + 1.2f, kCarStart.z());
    NxActor* car = scene->createActor(carDesc);
    // Shape 0 is the chassis, pushed first, so the wheels start at 1. A torque of 100 on a radius
    // of 0.4 is a force of 250 at the ground, the engine force given to each wheel of the
    // library's vehicle.
    for (NxU32 i = 1; i < car->getNbShapes(); ++i)
        car->getShapes()[i]->isWheel()->setMotorTorque(100.0f);

    // Untimed steps, 60 * 0.02 = 1.2 s, let the boxes and the car drop and settle before the
    // measurement starts.
    for (int i = 0; i < 60; ++i)
    {
        scene->simulate(kWheelStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    for (auto _ : state)
    {
        // The fetch waits for the step to finish, so that an iteration times the whole step and
        // not just its start.
        scene->simulate(kWheelStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        benchmark::DoNotOptimize(car->getGlobalPosition());
    }
    sdk->releaseScene(*scene);
    sdk->release();
}
BENCHMARK(WheelsThroughTheKit)->Name("PhysicsFixedStepFourWheelsAnd200BoxesOnHeightField_Kit")->Unit(benchmark::kMicrosecond);

void WheelsThroughBullet(benchmark::State& state)
{
    // The world keeps pointers to the four objects above it. Locals are destroyed in reverse
    // order, so the world goes before what it points to; keep the declarations in this order.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));

    // The library's terrain indexes its samples along its x first: rows are x here too.
    std::vector<int16_t> heights((size_t)kFieldSize * kFieldSize);
    int16_t lowest = Sample(0, 0);
    int16_t highest = lowest;
    for (int row = 0; row < kFieldSize; ++row)
        for (int column = 0; column < kFieldSize; ++column)
        {
            const int16_t height = Sample(row, column);
            // x varies fastest in this array, so the indices swap places: row 3, column 2 lands at
            // 2 * 257 + 3 = 517.
            heights[(size_t)column * kFieldSize + row] = height;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
    btHeightfieldTerrainShape terrain(kFieldSize, kFieldSize, heights.data(), 1.0f, (float)lowest, (float)highest, 1, false);
    terrain.setLocalScaling(btVector3(kSpacing, kHeightScale, kSpacing));
    // The library centres a height field on the middle of its extents and of its height range.
    // Moving the body to (128, middle height, 128) puts sample (0, 0) at x = z = 0 and the heights
    // where the kit's field has them.
    const btVector3 centre(0.5f * (kFieldSize - 1) * kSpacing, 0.5f * ((float)lowest + (float)highest) * kHeightScale, 0.5f * (kFieldSize - 1) * kSpacing);
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, nullptr, &terrain);
    groundInfo.m_startWorldTransform.setOrigin(centre);
    btRigidBody ground(groundInfo);
    world.addRigidBody(&ground);

    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 boxInertia;
    box.calculateLocalInertia(1.0f, boxInertia);
    std::vector<std::unique_ptr<btRigidBody> > boxes;
    for (int i = 0; i < kBoxCount; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, boxInertia);
        info.m_startWorldTransform.setOrigin(BoxPosition(i));
        boxes.emplace_back(new btRigidBody(info));
        boxes.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(boxes.back().get());
    }

    btBoxShape chassis(btVector3(1.0f, 0.3f, 2.0f));
    btVector3 carInertia;
    chassis.calculateLocalInertia(kCarMass, carInertia);
    btRigidBody::btRigidBodyConstructionInfo carInfo(kCarMass, nullptr, &chassis, carInertia);
    carInfo.m_startWorldTransform.setOrigin(btVector3(kCarStart.x(), GroundHeight(kCarStart.x(), kCarStart.z()) + 1.2f, kCarStart.z()));
    btRigidBody car(carInfo);
    car.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&car);
    btVehicleRaycaster* raycaster = new btDefaultVehicleRaycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle vehicle(tuning, &car, raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i)
    {
        btWheelInfo& wheel = vehicle.addWheel(btVector3(kCorners[i][0], 0.0f, kCorners[i][1]), btVector3(0.0f, -1.0f, 0.0f), btVector3(-1.0f, 0.0f, 0.0f), kTravel,
            kWheelRadius, tuning, i < 2);
        // The library multiplies stiffness and damping by the mass of the chassis, so the kit's
        // values are divided by it first: 40000 / 800 = 50 and 4000 / 800 = 5.
        wheel.m_suspensionStiffness = 40000.0f / kCarMass;
        wheel.m_wheelsDampingCompression = 4000.0f / kCarMass;
        wheel.m_wheelsDampingRelaxation = 4000.0f / kCarMass;
        // Each wheel carries about 800 * 9.81 / 4 = 1962 at rest; a limit this high keeps the
        // springs from being cut off on a bump.
        wheel.m_maxSuspensionForce = 1e6f;
        vehicle.applyEngineForce(250.0f, i);
    }
    world.addAction(&vehicle);

    // With no substeps allowed the library makes a single step of the time passed in, which
    // matches the kit's variable timestep.
    for (int i = 0; i < 60; ++i)
        world.stepSimulation(kWheelStep, 0, kWheelStep);
    for (auto _ : state)
    {
        world.stepSimulation(kWheelStep, 0, kWheelStep);
        benchmark::DoNotOptimize(car.getWorldTransform());
    }
    // The world holds plain pointers, so the vehicle and the bodies are taken out before they are
    // destroyed. The raycaster is deleted by hand because the vehicle does not own it.
    world.removeAction(&vehicle);
    world.removeRigidBody(&car);
    for (std::unique_ptr<btRigidBody>& body : boxes)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&ground);
    delete raycaster;
}
BENCHMARK(WheelsThroughBullet)->Name("PhysicsFixedStepFourWheelsAnd200BoxesOnHeightField_BulletDirect")->Unit(benchmark::kMicrosecond);
}
