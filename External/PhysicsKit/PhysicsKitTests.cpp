// Tests of the physics kit layer on its own: an SDK with a recording allocator and output stream,
// scenes stepped by hand, and what the kit promises its callers (resting and sleeping, the step
// of exactly the time given, the group and pair filters, kinematic moves, contact events, and
// values it refuses), not a solver's numbers.
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxUserAllocator.h"
#include "External/PhysicsKit/NxUserOutputStream.h"

namespace
{
const float kStep = 0.02f;
const float kGravity = 9.81f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class CountingAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override
    {
        ++live;
        ++total;
        return std::aligned_alloc(16, (size + 15) & ~(size_t)15);
    }
    void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
    void* realloc(void* memory, size_t size) override
    {
        void* moved = malloc(size);
        if (memory != nullptr)
            free(memory);
        return moved;
    }
    void free(void* memory) override
    {
        if (memory == nullptr)
            return;
        --live;
        std::free(memory);
    }

    long live = 0;
    long total = 0;
};

class RecordingStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override { errors.push_back(std::to_string((int)code) + " " + message); }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(std::string("assert ") + message);
        return NX_AR_CONTINUE;
    }
    void print(const char* message) override { errors.push_back(message); }

    bool Mentions(const std::string& text) const
    {
        for (const std::string& line : errors)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> errors;
};

class RecordingContacts : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        eventsPerCall.push_back(events);
        pointCounts.push_back(pair.points.size());
    }
    std::vector<NxU32> eventsPerCall;
    std::vector<size_t> pointCounts;
};

class PhysicsKit : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, -kGravity, 0.0f);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    }

    void TearDown() override
    {
        if (sdk != nullptr)
            sdk->release();
    }

    NxActor* StaticPlane(NxCollisionGroup group = 0)
    {
        NxPlaneShapeDesc plane;
        plane.group = group;
        NxActorDesc desc;
        desc.shapes.push_back(&plane);
        return scene->createActor(desc);
    }

    NxActor* Box(const NxVec3& position, const NxVec3& halfSize, bool dynamic, NxCollisionGroup group = 0)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfSize;
        box.group = group;
        NxBodyDesc body;
        body.mass = 1.0f;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = dynamic ? &body : nullptr;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    NxActor* EmptyBody(const NxVec3& position)
    {
        NxBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = NxVec3(1.0f, 1.0f, 1.0f);
        NxActorDesc desc;
        desc.body = &body;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    // A unit box of the given group over a static plane of group 0, the pair reporting the given
    // events to contacts.
    NxActor* ReportedBoxOverPlane(RecordingContacts& contacts, float height, NxActorGroup group, NxU32 events)
    {
        scene->setUserContactReport(&contacts);
        StaticPlane();
        NxActor* box = Box(NxVec3(0.0f, height, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
        box->setGroup(group);
        scene->setActorGroupPairFlags(0, group, events);
        return box;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(kStep);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    CountingAllocator allocator;
    RecordingStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

TEST_F(PhysicsKit, ABoxDroppedOnAStaticPlaneRestsOnItsFaceAndFallsAsleep)
{
    ASSERT_NE(StaticPlane(), nullptr);
    NxActor* box = Box(NxVec3(0.0f, 2.0f, 0.0f), NxVec3(0.5f, 0.25f, 0.5f), true);
    ASSERT_NE(box, nullptr);
    int steps = 0;
    while (!box->isSleeping() && steps < 1000)
    {
        Step();
        ++steps;
    }
    EXPECT_TRUE(box->isSleeping()) << "still awake after " << steps << " steps";
    EXPECT_NEAR(box->getGlobalPosition().y, 0.25f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, 0.0f, 1e-3f);
    NxSceneStats stats;
    scene->getStats(stats);
    EXPECT_EQ(stats.numDynamicActors, 1u);
    EXPECT_EQ(stats.numDynamicActorsInAwakeGroups, 0u);
    EXPECT_EQ(stats.numStaticShapes, 1u);
    EXPECT_EQ(stats.numDynamicShapes, 1u);
}

TEST_F(PhysicsKit, FreeFallAdvancesByExactlyOneStepOfTheTimeGiven)
{
    const float start = 100.0f;
    NxActor* body = EmptyBody(NxVec3(0.0f, start, 0.0f));
    ASSERT_NE(body, nullptr);
    const int n = 50;
    Step(n);
    // Velocity first, then position, once per step: y0 - g dt² n(n+1)/2.
    const float expected = start - kGravity * kStep * kStep * (float)(n * (n + 1)) * 0.5f;
    EXPECT_NEAR(body->getGlobalPosition().y, expected, 1e-4f);
    EXPECT_NEAR(body->getLinearVelocity().y, -kGravity * kStep * n, 1e-4f);
}

TEST_F(PhysicsKit, GroupFlagsAndIgnoredPairsLetBoxesPassThroughEachOther)
{
    const struct
    {
        const char* name;
        bool groupFlagOff;
        bool ignorePair;
        bool passesThrough;
    } rows[] = {
        { "groups that collide", false, false, false },
        { "group flag (3, 3) off", true, false, true },
        { "ignored shape pair", false, true, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        NxActor* floor = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(2.0f, 0.5f, 2.0f), false, 3);
        NxActor* box = Box(NxVec3(0.0f, 1.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true, 3);
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(box, nullptr);
        scene->setGroupCollisionFlag(3, 3, !row.groupFlagOff);
        EXPECT_EQ(scene->getGroupCollisionFlag(3, 3), !row.groupFlagOff);
        if (row.ignorePair)
        {
            scene->setShapePairFlags(*floor->getShapes()[0], *box->getShapes()[0], NX_IGNORE_PAIR);
            EXPECT_EQ(scene->getShapePairFlags(*box->getShapes()[0], *floor->getShapes()[0]), (NxU32)NX_IGNORE_PAIR);
        }
        Step(100);
        if (row.passesThrough)
            EXPECT_LT(box->getGlobalPosition().y, -1.0f);
        else
            EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.02f);
        scene->releaseActor(*box);
        scene->releaseActor(*floor);
        scene->setGroupCollisionFlag(3, 3, true);
    }
}

TEST_F(PhysicsKit, TurningAGroupFlagBackOnMakesOverlappingShapesCollideAgain)
{
    NxActor* floor = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(2.0f, 0.5f, 2.0f), false, 5);
    NxActor* box = Box(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true, 6);
    scene->setGroupCollisionFlag(5, 6, false);
    Step(5);
    EXPECT_LT(box->getGlobalPosition().y, 1.0f);
    scene->setGroupCollisionFlag(6, 5, true);
    box->setGlobalPosition(NxVec3(0.0f, 1.0f, 0.0f));
    box->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    Step(50);
    EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.02f);
    EXPECT_NE(floor, nullptr);
}

TEST_F(PhysicsKit, AKinematicActorReachesItsMoveTargetInTheNextStepAndPushesWhatIsInTheWay)
{
    NxActor* pusher = Box(NxVec3(0.0f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    pusher->raiseBodyFlag(NX_BF_KINEMATIC);
    NxActor* box = Box(NxVec3(1.2f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    pusher->moveGlobalPosition(NxVec3(0.5f, 0.5f, 0.0f));
    EXPECT_NEAR(pusher->getGlobalPosition().x, 0.0f, 1e-6f) << "not before the step";
    Step();
    EXPECT_NEAR(pusher->getGlobalPosition().x, 0.5f, 1e-5f);
    Step(5);
    EXPECT_NEAR(pusher->getGlobalPosition().x, 0.5f, 1e-5f) << "no gravity and no drift for a kinematic actor";
    EXPECT_GT(box->getGlobalPosition().x, 1.2f) << "pushed";
}

TEST_F(PhysicsKit, MovingAnActorThatIsNotKinematicIsReportedAndChangesNothing)
{
    NxActor* box = EmptyBody(NxVec3(1.0f, 2.0f, 3.0f));
    box->moveGlobalPosition(NxVec3(5.0f, 5.0f, 5.0f));
    EXPECT_TRUE(stream.Mentions("not kinematic"));
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    Step();
    EXPECT_NEAR(box->getGlobalPosition().x, 1.0f, 1e-6f);
}

TEST_F(PhysicsKit, NonFiniteValuesAreRefusedAndTheActorKeepsItsState)
{
    NxActor* body = EmptyBody(NxVec3(1.0f, 2.0f, 3.0f));
    body->setLinearVelocity(NxVec3(0.5f, 0.0f, 0.0f));
    body->setMass(2.0f);
    const size_t reportsBefore = stream.errors.size();
    body->setGlobalPosition(NxVec3(kNaN, 0.0f, 0.0f));
    body->setGlobalOrientationQuat(NxQuat(0.0f, 0.0f, 0.0f, 0.0f));
    body->setLinearVelocity(NxVec3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    body->setMass(kNaN);
    body->setMassSpaceInertiaTensor(NxVec3(1.0f, kNaN, 1.0f));
    scene->setGravity(NxVec3(0.0f, kNaN, 0.0f));
    scene->simulate(kNaN);
    EXPECT_EQ(stream.errors.size(), reportsBefore + 7);
    EXPECT_EQ(body->getGlobalPosition(), NxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body->getLinearVelocity(), NxVec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(body->getMass(), 2.0f);
    NxVec3 gravity;
    scene->getGravity(gravity);
    EXPECT_EQ(gravity.y, -kGravity);
    Step();
    EXPECT_TRUE(std::isfinite(body->getGlobalPosition().y));

    // A mass at or below 0 is the smallest the body can carry, not an error.
    body->setMass(0.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 1e-7f);
    body->setMass(-3.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 1e-7f);
}

TEST_F(PhysicsKit, InvalidDescriptorsMakeNothingAndAreReported)
{
    NxBoxShapeDesc flat;
    flat.dimensions = NxVec3(1.0f, 0.0f, 1.0f);
    NxActorDesc desc;
    desc.shapes.push_back(&flat);
    EXPECT_EQ(scene->createActor(desc), nullptr);

    NxPlaneShapeDesc plane;
    NxBodyDesc body;
    body.mass = 1.0f;
    NxActorDesc dynamicPlane;
    dynamicPlane.shapes.push_back(&plane);
    dynamicPlane.body = &body;
    EXPECT_EQ(scene->createActor(dynamicPlane), nullptr) << "planes are static";

    NxMaterialDesc bouncy;
    bouncy.restitution = 1.5f;
    EXPECT_EQ(scene->createMaterial(bouncy), nullptr);
    EXPECT_EQ(scene->getNbActors(), 0u);
    EXPECT_EQ(scene->getNbMaterials(), 1u);
    EXPECT_EQ(stream.errors.size(), 3u);
    EXPECT_TRUE(stream.Mentions(std::to_string((int)NXE_INVALID_PARAMETER) + " "));
}

TEST_F(PhysicsKit, MaterialsAreNamedByIndexAndTheDefaultStays)
{
    NxMaterialDesc slippery;
    slippery.dynamicFriction = 0.1f;
    NxMaterial* first = scene->createMaterial(slippery);
    NxMaterial* second = scene->createMaterial(slippery);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getMaterialIndex(), 1);
    EXPECT_EQ(second->getMaterialIndex(), 2);
    scene->releaseMaterial(*first);
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    NxMaterial* reused = scene->createMaterial(slippery);
    EXPECT_EQ(reused->getMaterialIndex(), 1) << "a freed index is taken again";
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr);
    EXPECT_EQ(scene->getNbMaterials(), 3u);
}

TEST_F(PhysicsKit, ContactReportsTellStartTouchAndEndForGroupsThatAskForThem)
{
    RecordingContacts contacts;
    NxActor* box = ReportedBoxOverPlane(contacts, 0.6f, 1, NX_NOTIFY_ALL);
    int steps = 0;
    while (contacts.eventsPerCall.empty() && steps < 100)
    {
        Step();
        ++steps;
    }
    ASSERT_FALSE(contacts.eventsPerCall.empty());
    EXPECT_EQ(contacts.eventsPerCall[0], (NxU32)(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
    EXPECT_GT(contacts.pointCounts[0], 0u);
    Step();
    EXPECT_EQ(contacts.eventsPerCall.back(), (NxU32)NX_NOTIFY_ON_TOUCH);

    box->setGlobalPosition(NxVec3(0.0f, 5.0f, 0.0f));
    box->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(contacts.eventsPerCall.back(), (NxU32)NX_NOTIFY_ON_END_TOUCH);
    const size_t calls = contacts.eventsPerCall.size();
    Step();
    EXPECT_EQ(contacts.eventsPerCall.size(), calls) << "nothing while apart";

    // A group pair that asks for nothing is not reported.
    scene->setActorGroupPairFlags(1, 0, 0);
    box->setGlobalPosition(NxVec3(0.0f, 0.5f, 0.0f));
    Step(3);
    EXPECT_EQ(contacts.eventsPerCall.size(), calls);
}

TEST_F(PhysicsKit, FrozenAxesAndGravityOffHoldTheBodyWhereTheySay)
{
    NxActor* frozen = EmptyBody(NxVec3(0.0f, 10.0f, 0.0f));
    frozen->raiseBodyFlag(NX_BF_FROZEN_POS_Y);
    frozen->setLinearVelocity(NxVec3(1.0f, 1.0f, 0.0f));
    NxActor* floating = EmptyBody(NxVec3(0.0f, 10.0f, 0.0f));
    floating->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    scene->setGravity(NxVec3(0.0f, -20.0f, 0.0f));
    Step(10);
    EXPECT_NEAR(frozen->getGlobalPosition().y, 10.0f, 1e-5f);
    EXPECT_NEAR(frozen->getGlobalPosition().x, 10.0f * kStep, 1e-4f) << "the free axes still move";
    EXPECT_NEAR(floating->getGlobalPosition().y, 10.0f, 1e-5f);
    floating->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    Step();
    EXPECT_LT(floating->getGlobalPosition().y, 10.0f);
}

TEST_F(PhysicsKit, TheCentreOfMassMovesTheBodyNotTheActorFrame)
{
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    left.localPose.t = NxVec3(-1.0f, 0.0f, 0.0f);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(3.0f, 0.0f, 0.0f);
    NxBodyDesc body;
    NxActorDesc desc;
    desc.shapes.push_back(&left);
    desc.shapes.push_back(&right);
    desc.body = &body;
    desc.density = 2.0f;
    desc.globalPose.t = NxVec3(0.0f, 4.0f, 0.0f);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_NEAR(actor->getMass(), 4.0f, 1e-5f) << "two unit cubes at density 2";
    EXPECT_NEAR(actor->getCMassLocalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().y, 4.0f, 1e-5f);
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPose().t.x, 3.0f, 1e-5f);

    actor->setCMassOffsetLocalPosition(NxVec3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(actor->getGlobalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, -1.0f, 1e-5f);
    actor->setMass(10.0f);
    EXPECT_NEAR(actor->getCMassLocalPosition().x, -1.0f, 1e-5f);
}

TEST_F(PhysicsKit, EverythingTheKitTookGoesBackThroughTheAllocatorWhenTheSDKIsReleased)
{
    StaticPlane();
    Box(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    Step(10);
    EXPECT_GT(allocator.total, 10) << "the library's memory comes from the allocator";
    sdk->release();
    sdk = nullptr;
    EXPECT_EQ(allocator.live, 0);
    EXPECT_EQ(NxGetPhysicsSDK(), nullptr);
}

TEST_F(PhysicsKit, TheSDKIsSharedAndRefusesAnotherVersion)
{
    NxSDKCreateError error = NXCE_NO_ERROR;
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, nullptr, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
    NxPhysicsSDK* again = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), &error);
    EXPECT_EQ(again, sdk);
    again->release();
    EXPECT_EQ(NxGetPhysicsSDK(), sdk) << "still held by the first creator";
    EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, kNaN));
    EXPECT_TRUE(sdk->setParameter(NX_SKIN_WIDTH, 0.01f));
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
}

TEST_F(PhysicsKit, AZeroLengthStepFindsContactsWithoutMovingAnything)
{
    RecordingContacts contacts;
    NxActor* box = ReportedBoxOverPlane(contacts, 0.45f, 2, NX_NOTIFY_ON_START_TOUCH);
    scene->simulate(0.0f);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_EQ(box->getGlobalPosition().y, 0.45f);
    ASSERT_EQ(contacts.eventsPerCall.size(), 1u);
    EXPECT_EQ(contacts.eventsPerCall[0], (NxU32)NX_NOTIFY_ON_START_TOUCH);
}
}
