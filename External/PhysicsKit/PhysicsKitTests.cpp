// Tests of the physics kit layer on its own: an SDK with a recording allocator and output stream,
// scenes stepped by hand, and what the kit promises its callers (resting and sleeping, the step
// of exactly the time given, the group and pair filters, kinematic moves, contact events, and
// values it refuses), not a solver's numbers.
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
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

// Every trigger event in the order the kit hands them over.
class RecordingTriggers : public NxUserTriggerReport
{
public:
    struct Event
    {
        NxShape* trigger;
        NxShape* other;
        NxTriggerFlag status;
    };
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) override
    {
        events.push_back(Event { &triggerShape, &otherShape, status });
        if (onEvent)
            onEvent();
    }
    std::vector<NxTriggerFlag> Statuses() const
    {
        std::vector<NxTriggerFlag> statuses;
        for (const Event& event : events)
            statuses.push_back(event.status);
        return statuses;
    }
    std::vector<Event> events;
    std::function<void()> onEvent;
};

// The contact points of every report, as they arrive.
class RecordingContactPoints : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32) override
    {
        for (const NxContactPoint& point : pair.points)
            points.push_back(point);
    }
    std::vector<NxContactPoint> points;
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

TEST_F(PhysicsKit, ABodyFallingThroughAStaticTriggerIsReportedEnteringStayingAndLeavingWithoutBeingStopped)
{
    RecordingTriggers triggers;
    scene->setUserTriggerReport(&triggers);
    NxBoxShapeDesc volume;
    volume.dimensions = NxVec3(2.0f, 1.0f, 2.0f);
    volume.shapeFlags |= NX_TRIGGER_ENABLE;
    NxActorDesc volumeDesc;
    volumeDesc.shapes.push_back(&volume);
    NxActor* trigger = scene->createActor(volumeDesc);
    ASSERT_NE(trigger, nullptr);
    NxActor* box = Box(NxVec3(0.0f, 2.0f, 0.0f), NxVec3(0.25f, 0.25f, 0.25f), true);
    Step(60);

    const std::vector<NxTriggerFlag> statuses = triggers.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), NX_TRIGGER_ON_ENTER);
    EXPECT_EQ(statuses.back(), NX_TRIGGER_ON_LEAVE);
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], NX_TRIGGER_ON_STAY) << "event " << i;
    EXPECT_EQ(triggers.events.front().trigger, trigger->getShapes()[0]);
    EXPECT_EQ(triggers.events.front().other, box->getShapes()[0]);
    EXPECT_LT(box->getGlobalPosition().y, -2.0f) << "a trigger does not hold what enters it";
}

TEST_F(PhysicsKit, ATriggerShapeOnABodyAddsNoResponseAndTwoStaticShapesNeverOverlap)
{
    RecordingTriggers triggers;
    scene->setUserTriggerReport(&triggers);
    StaticPlane();
    // A static trigger over the plane: neither moves, so they are no pair.
    NxActor* resting = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(1.0f, 1.0f, 1.0f), false);
    resting->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    NxActor* body = Box(NxVec3(5.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    body->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    EXPECT_TRUE(body->getShapes()[0]->isTrigger());
    Step(50);
    EXPECT_LT(body->getGlobalPosition().y, -1.0f) << "the body's only shape is a trigger: the plane does not hold it";
    ASSERT_FALSE(triggers.events.empty());
    for (const RecordingTriggers::Event& event : triggers.events)
        EXPECT_EQ(event.trigger, body->getShapes()[0]) << "the static trigger and the plane stay apart";

    // Switched back to solid, the shape collides again.
    body->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, false);
    body->setGlobalPosition(NxVec3(5.0f, 1.0f, 0.0f));
    body->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    Step(100);
    EXPECT_NEAR(body->getGlobalPosition().y, 0.5f, 0.02f);
}

TEST_F(PhysicsKit, AShapeReleasedByAnEarlierReportIsNamedByNoContactPointAndGivesNoLaterTriggerEvent)
{
    RecordingTriggers triggers;
    RecordingContactPoints contacts;
    scene->setUserTriggerReport(&triggers);
    scene->setUserContactReport(&contacts);
    StaticPlane();
    // A body of two boxes side by side resting on the plane, inside two static triggers.
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    left.localPose.t = NxVec3(-1.0f, 0.0f, 0.0f);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(1.0f, 0.0f, 0.0f);
    NxBodyDesc bodyDesc;
    bodyDesc.mass = 1.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&left);
    desc.shapes.push_back(&right);
    desc.body = &bodyDesc;
    desc.globalPose.t = NxVec3(0.0f, 0.5f, 0.0f);
    NxActor* body = scene->createActor(desc);
    ASSERT_NE(body, nullptr);
    for (float x : { -1.0f, 1.0f })
    {
        NxActor* volume = Box(NxVec3(x, 0.5f, 0.0f), NxVec3(0.7f, 0.7f, 0.7f), false);
        volume->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    }
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ALL);
    NxShape* released = body->getShapes()[1];
    // The first trigger event releases the right box: its own trigger event is not handed out,
    // and the contact points it had are kept with no shape.
    triggers.onEvent = [&] {
        if (triggers.events.size() == 1)
            body->releaseShape(*released);
    };
    Step();
    ASSERT_EQ(triggers.events.size(), 1u);
    EXPECT_NE(triggers.events[0].other, released);
    bool deletedSeen = false;
    for (const NxContactPoint& point : contacts.points)
        for (int side = 0; side < 2; ++side)
            if (point.isDeletedShape[side])
            {
                deletedSeen = true;
                EXPECT_EQ(point.shapes[side], nullptr);
            }
            else
            {
                EXPECT_NE(point.shapes[side], nullptr);
            }
    EXPECT_TRUE(deletedSeen);
}

TEST_F(PhysicsKit, AReleasedMaterialsShapesFallBackToTheDefaultMaterialNotToTheNextMaterialOfThatIndex)
{
    NxMaterialDesc sticky;
    sticky.staticFriction = 1.0f;
    sticky.dynamicFriction = 1.0f;
    NxMaterial* material = scene->createMaterial(sticky);
    ASSERT_NE(material, nullptr);
    const NxMaterialIndex index = material->getMaterialIndex();
    NxActor* box = Box(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    box->getShapes()[0]->setMaterial(index);
    scene->releaseMaterial(*material);
    EXPECT_EQ(box->getShapes()[0]->getMaterial(), 0);
    NxMaterial* next = scene->createMaterial(sticky);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getMaterialIndex(), index);
    EXPECT_EQ(box->getShapes()[0]->getMaterial(), 0);
}

TEST_F(PhysicsKit, MaterialSettersKeepTheOldValueOfWhatTheDescriptorRulesRefuse)
{
    NxMaterial* material = scene->createMaterial(NxMaterialDesc());
    ASSERT_NE(material, nullptr);
    material->setRestitution(0.5f);
    material->setRestitution(1.5f);
    material->setDynamicFriction(0.3f);
    material->setDynamicFriction(-1.0f);
    material->setStaticFrictionV(kNaN);
    EXPECT_EQ(material->getRestitution(), 0.5f);
    EXPECT_EQ(material->getDynamicFriction(), 0.3f);
    EXPECT_EQ(material->getStaticFrictionV(), 0.0f);
    EXPECT_TRUE(stream.Mentions("NxMaterial"));
}

TEST_F(PhysicsKit, AnisotropicFrictionTakesTheVFrictionsAlongItsDirectionAndTheOthersAcrossIt)
{
    const struct
    {
        const char* name;
        bool anisotropic;
        NxVec3 push;
        bool slides;
    } rows[] = {
        { "isotropic, pushed along x", false, NxVec3(4.0f, 0.0f, 0.0f), false },
        { "isotropic, pushed along z", false, NxVec3(0.0f, 0.0f, 4.0f), false },
        { "anisotropic, pushed along its direction", true, NxVec3(4.0f, 0.0f, 0.0f), true },
        { "anisotropic, pushed across it", true, NxVec3(0.0f, 0.0f, 4.0f), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Frictionless along the direction of anisotropy, friction 1 across it.
        NxMaterialDesc desc;
        desc.staticFriction = 1.0f;
        desc.dynamicFriction = 1.0f;
        desc.staticFrictionV = 0.0f;
        desc.dynamicFrictionV = 0.0f;
        desc.dirOfAnisotropy = NxVec3(1.0f, 0.0f, 0.0f);
        desc.flags = row.anisotropic ? NX_MF_ANISOTROPIC : 0;
        desc.frictionCombineMode = NX_CM_MAX;
        NxMaterial* material = scene->createMaterial(desc);
        ASSERT_NE(material, nullptr);
        NxActor* floor = Box(NxVec3(0.0f, -0.5f, 0.0f), NxVec3(50.0f, 0.5f, 50.0f), false);
        NxActor* box = Box(NxVec3(0.0f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
        box->getShapes()[0]->setMaterial(material->getMaterialIndex());
        Step(5);
        box->setLinearVelocity(row.push);
        Step(50);
        const float travelled = std::sqrt(box->getGlobalPosition().x * box->getGlobalPosition().x + box->getGlobalPosition().z * box->getGlobalPosition().z);
        // Friction 1 stops a push of 4 m/s within 0.41 s and 0.82 m; without friction it goes 4 m.
        if (row.slides)
            EXPECT_GT(travelled, 3.0f);
        else
            EXPECT_LT(travelled, 1.2f);
        scene->releaseActor(*box);
        scene->releaseActor(*floor);
        scene->releaseMaterial(*material);
    }
}

TEST_F(PhysicsKit, ResizedShapesChangeTheirBoundsAndRefuseSizesThatAreNotAboveZeroAndFinite)
{
    NxActor* body = EmptyBody(NxVec3(0.0f, 10.0f, 0.0f));
    NxBoxShapeDesc boxDesc;
    boxDesc.dimensions = NxVec3(1.0f, 1.0f, 1.0f);
    NxSphereShapeDesc sphereDesc;
    sphereDesc.localPose.t = NxVec3(10.0f, 0.0f, 0.0f);
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.localPose.t = NxVec3(-10.0f, 0.0f, 0.0f);
    NxShape* box = body->createShape(boxDesc);
    NxShape* sphere = body->createShape(sphereDesc);
    NxShape* capsule = body->createShape(capsuleDesc);
    ASSERT_TRUE(box != nullptr && sphere != nullptr && capsule != nullptr);

    box->setDimensions(NxVec3(1.0f, 2.0f, 3.0f));
    sphere->setRadius(0.25f);
    capsule->setRadius(0.5f);
    capsule->setHeight(2.0f);
    EXPECT_NEAR(box->getWorldBounds().max.y - box->getWorldBounds().min.y, 4.0f, 1e-3f);
    EXPECT_NEAR(box->getWorldBounds().max.z - box->getWorldBounds().min.z, 6.0f, 1e-3f);
    EXPECT_NEAR(sphere->getWorldBounds().max.x - sphere->getWorldBounds().min.x, 0.5f, 1e-3f);
    // Along the local y: the segment and a radius at either end.
    EXPECT_NEAR(capsule->getWorldBounds().max.y - capsule->getWorldBounds().min.y, 3.0f, 1e-3f);
    EXPECT_NEAR(capsule->getWorldBounds().max.x - capsule->getWorldBounds().min.x, 1.0f, 1e-3f);

    const NxBounds3 before = box->getWorldBounds();
    stream.errors.clear();
    box->setDimensions(NxVec3(1.0f, 0.0f, 1.0f));
    box->setDimensions(NxVec3(kNaN, 1.0f, 1.0f));
    sphere->setRadius(-1.0f);
    capsule->setHeight(std::numeric_limits<float>::infinity());
    sphere->setHeight(1.0f);
    EXPECT_EQ(stream.errors.size(), 5u);
    EXPECT_EQ(box->getWorldBounds().max.y, before.max.y);
    EXPECT_EQ(box->getDimensions().x, 1.0f);
    EXPECT_EQ(sphere->getRadius(), 0.25f);
    EXPECT_EQ(capsule->getHeight(), 2.0f);
    // A capsule whose segment is 0 is a sphere, which the kit takes.
    capsule->setHeight(0.0f);
    EXPECT_EQ(capsule->getHeight(), 0.0f);
}

TEST_F(PhysicsKit, AShapeRaycastHitsAtAnyDistanceUpToTheLargestFloatAndNotBeyondItsLimit)
{
    NxActor* wall = Box(NxVec3(0.0f, 0.0f, 1000.0f), NxVec3(5.0f, 5.0f, 1.0f), false);
    NxShape& shape = *wall->getShapes()[0];
    const NxRay ray { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 1.0f) };
    NxRaycastHit hit;
    ASSERT_TRUE(shape.raycast(ray, std::numeric_limits<float>::max(), 0xFFFFFFFFu, hit, false));
    EXPECT_NEAR(hit.distance, 999.0f, 1e-2f);
    EXPECT_NEAR(hit.worldImpact.z, 999.0f, 1e-2f);
    EXPECT_NEAR(hit.worldNormal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.shape, &shape);
    EXPECT_FALSE(shape.raycast(ray, 998.0f, 0xFFFFFFFFu, hit, false));
    const NxRay away { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, -1.0f) };
    EXPECT_FALSE(shape.raycast(away, std::numeric_limits<float>::max(), 0xFFFFFFFFu, hit, false));
}

TEST_F(PhysicsKit, CCDSkeletonsKeepTheirMeshAndStopAFastBodyAtAThinWall)
{
    const NxVec3 points[] = { NxVec3(-0.05f, -0.05f, -0.05f), NxVec3(0.05f, -0.05f, -0.05f), NxVec3(0.0f, 0.05f, -0.05f), NxVec3(0.0f, 0.0f, 0.05f) };
    const NxU32 triangles[] = { 0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3 };
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 4;
    mesh.numTriangles = 4;
    mesh.pointStrideBytes = sizeof(NxVec3);
    mesh.triangleStrideBytes = 3 * sizeof(NxU32);
    mesh.points = points;
    mesh.triangles = triangles;
    NxSimpleTriangleMesh broken = mesh;
    const NxU32 outside[] = { 0, 1, 4 };
    broken.numTriangles = 1;
    broken.triangles = outside;
    EXPECT_EQ(sdk->createCCDSkeleton(broken), nullptr);
    EXPECT_TRUE(stream.Mentions("createCCDSkeleton"));

    sdk->setParameter(NX_CONTINUOUS_CD, 1.0f);
    Box(NxVec3(0.0f, 0.0f, 5.0f), NxVec3(2.0f, 2.0f, 0.025f), false);
    for (bool continuous : { false, true })
    {
        SCOPED_TRACE(continuous ? "with a skeleton" : "without a skeleton");
        NxSphereShapeDesc sphere;
        sphere.radius = 0.05f;
        NxCCDSkeleton* skeleton = continuous ? sdk->createCCDSkeleton(mesh) : nullptr;
        if (continuous)
        {
            ASSERT_NE(skeleton, nullptr);
            EXPECT_EQ(skeleton->getNbPoints(), 4u);
            EXPECT_EQ(skeleton->getNbTriangles(), 4u);
            EXPECT_EQ(skeleton->getTriangles()[5], 3u);
            EXPECT_NEAR(skeleton->getInnerRadius(), 0.05f, 1e-6f);
        }
        sphere.ccdSkeleton = skeleton;
        NxBodyDesc body;
        body.mass = 1.0f;
        body.flags = NX_BF_DISABLE_GRAVITY;
        NxActorDesc desc;
        desc.shapes.push_back(&sphere);
        desc.body = &body;
        NxActor* bullet = scene->createActor(desc);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->getShapes()[0]->getCCDSkeleton(), skeleton);
        // 8 m per step: the wall is 5 m away and 5 cm thick.
        bullet->setLinearVelocity(NxVec3(0.0f, 0.0f, 400.0f));
        Step(3);
        if (continuous)
            EXPECT_LT(bullet->getGlobalPosition().z, 5.0f);
        else
            EXPECT_GT(bullet->getGlobalPosition().z, 5.0f) << "without a skeleton the body tunnels";
        scene->releaseActor(*bullet);
        if (skeleton != nullptr)
            sdk->releaseCCDSkeleton(*skeleton);
    }
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 0u);
}
