// Tests of the physics kit layer on its own: an SDK with a recording allocator and output stream,
// scenes stepped by hand, and what the kit promises its callers (resting and sleeping, the step
// of exactly the time given, the group and pair filters, kinematic moves, contact events, and
// values it refuses), not a solver's numbers.
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxLibraryMemory.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxUserAllocator.h"
#include "External/PhysicsKit/NxUserOutputStream.h"

namespace
{
const float kStep = 0.02f;
const float kGravity = 9.81f;
// Fed to setters, descriptors and parameters to check that they refuse it. NaN compares false with
// everything, so a plain range check such as value < 0 would let it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts what the kit and the library take. The debug form and realloc go through malloc and free
// of this class, so that their blocks are counted too, and a balanced run ends with live back at
// 0.
class CountingAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override
    {
        ++live;
        ++total;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up to the next 16: 40 becomes 48, and 48 stays 48.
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
        // A null pointer was never counted by malloc, so it must not lower live either; otherwise
        // the count would drift below the number of blocks really held.
        if (memory == nullptr)
            return;
        --live;
        std::free(memory);
    }

    // The library allocates from whatever thread steps a scene.
    std::atomic<long> live { 0 };
    // Goes up with each allocation and never down, so it tells whether the allocator was used at
    // all even after the blocks have gone back.
    std::atomic<long> total { 0 };
};

// Keeps one line for each report, so tests can count refusals by the size of errors. Reported
// errors start with their numeric code and a space, which lets a test look for the code as well as
// for words of the message.
class RecordingStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override { errors.push_back(std::to_string((int)code) + " " + message); }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(std::string("assert ") + message);
        // Continuing lets the test run on to its own expectations, where the recorded line shows
        // up as an extra entry instead of ending the process.
        return NX_AR_CONTINUE;
    }
    void print(const char* message) override { errors.push_back(message); }

    // Looks for the text anywhere in any line recorded since the list was last cleared, so a
    // message from the set-up of a test counts as well.
    bool Mentions(const std::string& text) const
    {
        for (const std::string& line : errors)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> errors;
};

// The two vectors grow together: entry i of each belongs to the same call, and back() is the
// latest report. Nothing is cleared between steps, so a test that cares about one step compares
// sizes before and after it.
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
        // The event is stored before the callback runs, so a callback that looks at events already
        // finds its own event there and sees a size of 1 on the first one.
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
    // Empty unless a test sets it. It runs inside the kit's report, which makes it the place to
    // change the scene in the middle of a hand-over.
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
    // Points of all pairs and steps run together in one list and are copied, so they can be read
    // after the report has returned. A test clears the list before the step it wants to look at.
    std::vector<NxContactPoint> points;
};

// Gives each test an SDK and a scene of its own. The allocator and the stream are members and the
// SDK is released in TearDown, before members are destroyed, so both outlive what uses them. The
// helpers build descriptors on the stack and hand their addresses to createActor within the same
// call.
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
        // With a variable timestep a call of simulate is one step of the time given, not a number
        // of fixed ones. The expected positions in the tests below are worked out on that footing.
        scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    }

    void TearDown() override
    {
        // A test may release the SDK itself; it then sets the pointer to null so that it is not
        // released a second time here.
        if (sdk != nullptr)
            sdk->release();
    }

    // An actor without a body is static. The default plane lies at y = 0 and faces up, so the
    // resting height of a box over it is simply its half height.
    NxActor* StaticPlane(NxCollisionGroup group = 0)
    {
        NxPlaneShapeDesc plane;
        plane.group = group;
        NxActorDesc desc;
        desc.shapes.push_back(&plane);
        return scene->createActor(desc);
    }

    // Sizes are half extents, so a half size of 0.5 gives a unit cube. The group is the collision
    // group of the shape; the actor's group, which contact reports go by, is set separately with
    // setGroup.
    NxActor* Box(const NxVec3& position, const NxVec3& halfSize, bool dynamic, NxCollisionGroup group = 0)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfSize;
        box.group = group;
        NxBodyDesc body;
        body.mass = 1.0f;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        // A null body makes the actor static. The body descriptor is declared outside any branch
        // so that its address is still valid when createActor reads it.
        desc.body = dynamic ? &body : nullptr;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    // There is no shape to work out mass properties from, so both mass and inertia are given.
    // Having no shape it also touches nothing, which leaves its motion to velocity, gravity and
    // forces alone.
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
        // The plane keeps actor group 0 and the box gets the given one, so the flags set here for
        // (0, group) cover just this pair. The report object must stay alive for as long as the
        // scene is stepped.
        scene->setUserContactReport(&contacts);
        StaticPlane();
        NxActor* box = Box(NxVec3(0.0f, height, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
        box->setGroup(group);
        scene->setActorGroupPairFlags(0, group, events);
        return box;
    }

    // One full cycle for each step: start it, flush, then wait for the results. The reports and
    // positions read by the tests are those of a finished step because the fetch blocks.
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
    // The limit of 1000 steps, 20 s of simulated time, turns a box that never sleeps into a failed
    // expectation instead of an endless loop.
    int steps = 0;
    while (!box->isSleeping() && steps < 1000)
    {
        Step();
        ++steps;
    }
    EXPECT_TRUE(box->isSleeping()) << "still awake after " << steps << " steps";
    // The box is 0.25 high from its centre to its face, so y = 0.25 means it lies flat; standing
    // on an edge or a side it would be higher.
    EXPECT_NEAR(box->getGlobalPosition().y, 0.25f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, 0.0f, 1e-3f);
    NxSceneStats stats;
    scene->getStats(stats);
    EXPECT_EQ(stats.numDynamicActors, 1u);
    // The body still counts as dynamic while asleep, but no longer as awake. The two numbers have
    // to differ here for the statistics to be of use.
    EXPECT_EQ(stats.numDynamicActorsInAwakeGroups, 0u);
    EXPECT_EQ(stats.numStaticShapes, 1u);
    EXPECT_EQ(stats.numDynamicShapes, 1u);
}

// The library finds one corner a step on a plane or a height field's triangle, and on a box the
// corners already inside it; a sliding box leaves the step before's behind. The kit gives it all
// four, so that it slides flat instead of rocking from corner to corner and sinking.
TEST_F(PhysicsKit, ABoxSlidingOverAPlaneABoxOrAHeightFieldTouchesItWithTheFourCornersOfItsFace)
{
    enum Floor
    {
        kPlane,
        kBox,
        kHeightField
    };
    const char* const names[] = { "on a plane", "on a box", "on a height field" };
    for (Floor floor : { kPlane, kBox, kHeightField })
    {
        SCOPED_TRACE(names[floor]);
        // Each floor in a scene of its own.
        sdk->releaseScene(*scene);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, -kGravity, 0.0f);
        scene = sdk->createScene(desc);
        scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
        RecordingContacts contacts;
        scene->setUserContactReport(&contacts);
        // Changes the default material, index 0, which the floor and the box both use since
        // neither names another. The scene is new for each floor, so the change does not carry
        // over.
        scene->getMaterialFromIndex(0)->setDynamicFriction(1.0f);
        if (floor == kPlane)
            StaticPlane();
        else if (floor == kBox)
            Box(NxVec3(0.0f, -0.5f, 0.0f), NxVec3(20.0f, 0.5f, 2.0f), false);
        else
        {
            // Flat, in cells of 10 m from x = -20 and z = -5: the box's path stays on one triangle,
            // clear of the edges between them, on which the library's contacts catch.
            std::vector<NxHeightFieldSample> samples(5 * 2);
            for (NxHeightFieldSample& sample : samples)
                sample = NxHeightFieldSample { 0, 0, 0, 0, 0 };
            NxHeightFieldDesc fieldDesc;
            // Five rows 10 apart span x from -20 to 20, and two columns span z from -5 to 5: a
            // strip of four cells in a line.
            fieldDesc.nbRows = 5;
            fieldDesc.nbColumns = 2;
            fieldDesc.samples = samples.data();
            NxHeightFieldShapeDesc field;
            field.heightField = sdk->createHeightField(fieldDesc);
            field.rowScale = 10.0f;
            field.columnScale = 10.0f;
            NxActorDesc desc;
            desc.shapes.push_back(&field);
            desc.globalPose.t = NxVec3(-20.0f, 0.0f, -5.0f);
            ASSERT_NE(scene->createActor(desc), nullptr);
        }
        const NxVec3 start = floor == kHeightField ? NxVec3(-18.0f, 0.25f, 3.0f) : NxVec3(-10.0f, 0.25f, 0.0f);
        NxActor* box = Box(start, NxVec3(0.5f, 0.25f, 0.5f), true);
        box->setGroup(1);
        scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_TOUCH);
        // Friction takes 0.02 * 9.81 = 0.196 m/s off in a step, so after the 20 steps below the
        // box still moves at about 1.08 m/s. It is sliding in every step that is checked, not
        // resting.
        box->setLinearVelocity(NxVec3(5.0f, 0.0f, 0.0f));
        // Keeps the largest turning speed seen in any step, since a box that rocks may happen to
        // be still at the end.
        float fastestTurn = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            Step();
            ASSERT_FALSE(contacts.pointCounts.empty());
            EXPECT_EQ(contacts.pointCounts.back(), 4u) << "step " << i;
            EXPECT_NEAR(box->getGlobalPosition().y, 0.25f, 1e-3f) << "step " << i;
            fastestTurn = std::max(fastestTurn, Magnitude(box->getAngularVelocity()));
        }
        EXPECT_LT(fastestTurn, 0.05f);
        // Friction 1 takes 9.81 m/s a second off: 5 m/s is gone after 26 steps.
        EXPECT_NEAR(box->getLinearVelocity().x, 5.0f - 20.0f * kStep * kGravity, 0.01f);
    }
}

// Checks the integration itself, without contacts. A step that was split into substeps, lengthened
// or left out would change the distance fallen.
TEST_F(PhysicsKit, FreeFallAdvancesByExactlyOneStepOfTheTimeGiven)
{
    const float start = 100.0f;
    NxActor* body = EmptyBody(NxVec3(0.0f, start, 0.0f));
    ASSERT_NE(body, nullptr);
    const int n = 50;
    Step(n);
    // Velocity first, then position, once per step: y0 - g dt² n(n+1)/2.
    const float expected = start - kGravity * kStep * kStep * (float)(n * (n + 1)) * 0.5f;
    // With these numbers the fall is 9.81 * 0.0004 * 1275 = 5.003 m, so y is about 94.997. The
    // exact parabola would give 4.905 m, far outside the tolerance, so this also fixes the order
    // in which velocity and position advance.
    EXPECT_NEAR(body->getGlobalPosition().y, expected, 1e-4f);
    EXPECT_NEAR(body->getLinearVelocity().y, -kGravity * kStep * n, 1e-4f);
}

// The floor's top lies at 0.5, so a box that is held rests with its centre at 1.0. One that passes
// falls freely for 2 s, nearly 20 m, which leaves no doubt between the two outcomes.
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
            // Asks with the shapes the other way round than they were set: the flags belong to the
            // pair, not to an order of its two shapes.
            EXPECT_EQ(scene->getShapePairFlags(*box->getShapes()[0], *floor->getShapes()[0]), (NxU32)NX_IGNORE_PAIR);
        }
        Step(100);
        if (row.passesThrough)
            EXPECT_LT(box->getGlobalPosition().y, -1.0f);
        else
            EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.02f);
        // The next row builds its boxes in the same places, and the group flag belongs to the
        // scene, so both actors go and the flag is put back before it starts.
        scene->releaseActor(*box);
        scene->releaseActor(*floor);
        scene->setGroupCollisionFlag(3, 3, true);
    }
}

// Covers a pair that already overlaps when its flag changes. The kit has to look at the pair
// afresh and not keep the decision it made when the shapes first met.
TEST_F(PhysicsKit, TurningAGroupFlagBackOnMakesOverlappingShapesCollideAgain)
{
    NxActor* floor = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(2.0f, 0.5f, 2.0f), false, 5);
    NxActor* box = Box(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true, 6);
    scene->setGroupCollisionFlag(5, 6, false);
    // Five steps of free fall take the box about 0.06 m into the floor, to y = 0.94: enough to
    // show that it is not held, while the shapes still overlap.
    Step(5);
    EXPECT_LT(box->getGlobalPosition().y, 1.0f);
    // The groups are named in the opposite order to the call that switched them off, so this also
    // checks that the flag is the same for (5, 6) and (6, 5).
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
    // The box is made as an ordinary body and switched to kinematic afterwards. From then on it
    // follows its move targets and takes no part in gravity, though there is no floor beneath it.
    pusher->raiseBodyFlag(NX_BF_KINEMATIC);
    NxActor* box = Box(NxVec3(1.2f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    // There is no ground in this scene, so without this the box would drop out of the pusher's
    // way.
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // The target brings the pusher's face from x = 0.5 to 1.0, while the near face of the box
    // stands at 0.7. The overlap of 0.3 is what has to drive the box away.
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
    // Gravity is off so that the step has nothing to do but carry out a move target, had the
    // refused call left one behind.
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    Step();
    EXPECT_NEAR(box->getGlobalPosition().x, 1.0f, 1e-6f);
}

// Each refused call must give exactly one report and leave the old value in place. Getters are
// compared for exact equality because a refused value must not touch the state at all, not even by
// a rounding.
TEST_F(PhysicsKit, NonFiniteValuesAreRefusedAndTheActorKeepsItsState)
{
    NxActor* body = EmptyBody(NxVec3(1.0f, 2.0f, 3.0f));
    body->setLinearVelocity(NxVec3(0.5f, 0.0f, 0.0f));
    body->setMass(2.0f);
    // Counted after the valid setters above, so that the seven refused calls below are measured
    // from here whatever was reported earlier.
    const size_t reportsBefore = stream.errors.size();
    body->setGlobalPosition(NxVec3(kNaN, 0.0f, 0.0f));
    // All components are finite, but a quaternion of length 0 describes no rotation and cannot be
    // normalised, so it is refused like the others.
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
    // A value that had slipped through into the solver would spread to the position in the next
    // step, even where the getters still gave the old numbers.
    Step();
    EXPECT_TRUE(std::isfinite(body->getGlobalPosition().y));

    // A mass at or below 0 is the smallest the body can carry, not an error.
    body->setMass(0.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 1e-7f);
    body->setMass(-3.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 1e-7f);
}

// Each of the three descriptors breaks one rule: a box without height, a plane with a body, a
// restitution above 1. The call returns null and reports once, and the scene's counts must stay as
// they were.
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
    // The one material is the default, which the scene has from the start.
    EXPECT_EQ(scene->getNbMaterials(), 1u);
    EXPECT_EQ(stream.errors.size(), 3u);
    // The space after the number comes from RecordingStream, which writes the code, a space and
    // then the message.
    EXPECT_TRUE(stream.Mentions(std::to_string((int)NXE_INVALID_PARAMETER) + " "));
}

// Index 0 belongs to the default material, so new ones start at 1. Shapes refer to materials by
// index, which is why an index must be given back when its material goes and why index 0 must
// always answer.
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
    // Releasing the default is a request the scene does not carry out. The count of 3 below is the
    // default, the second material and the one that took index 1 again.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr);
    EXPECT_EQ(scene->getNbMaterials(), 3u);
}

TEST_F(PhysicsKit, ContactReportsTellStartTouchAndEndForGroupsThatAskForThem)
{
    RecordingContacts contacts;
    NxActor* box = ReportedBoxOverPlane(contacts, 0.6f, 1, NX_NOTIFY_ALL);
    int steps = 0;
    // The box starts with a gap of 0.1 under it, which takes about seven steps of free fall to
    // close. The limit keeps the test from hanging if no report ever comes.
    while (contacts.eventsPerCall.empty() && steps < 100)
    {
        Step();
        ++steps;
    }
    ASSERT_FALSE(contacts.eventsPerCall.empty());
    // The first report carries both bits at once, since a touch that starts is also a touch in
    // that step. From the next step on only the touch bit is left.
    EXPECT_EQ(contacts.eventsPerCall[0], (NxU32)(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
    EXPECT_GT(contacts.pointCounts[0], 0u);
    Step();
    EXPECT_EQ(contacts.eventsPerCall.back(), (NxU32)NX_NOTIFY_ON_TOUCH);

    // Lifting the box far off the plane ends the touch without waiting for a bounce. Its speed is
    // cleared as well, so that nothing from the contact carries on.
    box->setGlobalPosition(NxVec3(0.0f, 5.0f, 0.0f));
    box->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(contacts.eventsPerCall.back(), (NxU32)NX_NOTIFY_ON_END_TOUCH);
    // Remembered after the end of touch was told, so that any further call, in the air or after
    // the flags are cleared, shows up as a larger count.
    const size_t calls = contacts.eventsPerCall.size();
    Step();
    EXPECT_EQ(contacts.eventsPerCall.size(), calls) << "nothing while apart";

    // A group pair that asks for nothing is not reported.
    scene->setActorGroupPairFlags(1, 0, 0);
    box->setGlobalPosition(NxVec3(0.0f, 0.5f, 0.0f));
    Step(3);
    EXPECT_EQ(contacts.eventsPerCall.size(), calls);
}

// The pair's touch is followed whatever the groups ask, so that an actor moved into a reporting
// group while it rests is told it touches, not that it starts to, and moved back is told nothing.
TEST_F(PhysicsKit, AnActorMovedIntoAReportingGroupWhileTouchingIsReportedFromTheNextStep)
{
    RecordingContacts contacts;
    // The helper sets the flags for groups 0 and 1, with the box exactly on the plane at 0.5.
    // Moving it to group 0 makes the pair (0, 0), for which no flags were set, before the first
    // step runs.
    NxActor* box = ReportedBoxOverPlane(contacts, 0.5f, 1, NX_NOTIFY_ALL);
    box->setGroup(0);
    Step(3);
    EXPECT_TRUE(contacts.eventsPerCall.empty()) << "group 0 asks for nothing";
    box->setGroup(1);
    Step();
    ASSERT_EQ(contacts.eventsPerCall.size(), 1u);
    // The touch began while nobody asked for it, so the start bit must be absent: the kit knew of
    // the contact already and does not treat the change of group as a new one.
    EXPECT_EQ(contacts.eventsPerCall[0], (NxU32)NX_NOTIFY_ON_TOUCH);
    box->setGroup(0);
    Step();
    EXPECT_EQ(contacts.eventsPerCall.size(), 1u);
}

// The points name the shape that touches while the actor's body changes from one shape of its
// own to a compound of two and back to one.
TEST_F(PhysicsKit, ContactPointsNameTheTouchingShapeAsTheActorGainsAndLosesShapes)
{
    RecordingContactPoints contacts;
    scene->setUserContactReport(&contacts);
    NxActor* plane = StaticPlane();
    NxActor* box = Box(NxVec3(0.0f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    box->setGroup(1);
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_TOUCH);
    NxShape* planeShape = plane->getShapes()[0];
    NxShape* lower = box->getShapes()[0];
    // Returns the set of box shapes named since the last call and empties the list, so that each
    // phase of the test is judged by its own points. The plane comes first in each pair because
    // its actor was made first.
    const auto touchingShapes = [&]() {
        std::set<NxShape*> shapes;
        for (const NxContactPoint& point : contacts.points)
        {
            EXPECT_EQ(point.shapes[0], planeShape) << "the plane was made first";
            shapes.insert(point.shapes[1]);
        }
        contacts.points.clear();
        return shapes;
    };
    Step(2);
    EXPECT_EQ(touchingShapes(), std::set<NxShape*>({ lower }));

    NxBoxShapeDesc upperDesc;
    upperDesc.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    // The new box sits on top of the first, from 1 to 2 in world height. The actor now has two
    // shapes and a contact must still be traced to the lower one.
    upperDesc.localPose.t = NxVec3(0.0f, 1.0f, 0.0f);
    NxShape* upper = box->createShape(upperDesc);
    ASSERT_NE(upper, nullptr);
    Step(2);
    EXPECT_EQ(touchingShapes(), std::set<NxShape*>({ lower })) << "the upper box stays in the air";

    // With its lower half gone the body hangs 1 m above the plane. That fall takes about 0.45 s,
    // or 23 steps, so the 60 below leave time for it to land and settle.
    box->releaseShape(*lower);
    for (int i = 0; i < 60; ++i)
        Step();
    // Drops the points of the landing, so the check below looks at a single step of the box at
    // rest.
    contacts.points.clear();
    Step();
    EXPECT_EQ(touchingShapes(), std::set<NxShape*>({ upper })) << "the upper box fell onto the plane";
}

// More actors than a block of the scene's pools holds, some released and made again between
// steps: every box keeps its own body and shape, rests where it was put, and each step reports
// each box's pair with the plane once, with its points, in the order the actors were made.
TEST_F(PhysicsKit, ManyActorsReleasedAndMadeAgainEachKeepTheirBodyAndTheirContactReport)
{
    class PairsInOrder : public NxUserContactReport
    {
    public:
        void onContactNotify(NxContactPair& pair, NxU32) override
        {
            // The plane was made before all boxes and is actors[0] of each pair, so the second
            // actor tells which box the report is about.
            boxes.push_back(pair.actors[1]);
            pointCounts.push_back(pair.points.size());
        }
        std::vector<NxActor*> boxes;
        std::vector<size_t> pointCounts;
    } pairs;
    scene->setUserContactReport(&pairs);
    StaticPlane();
    const int kBoxCount = 300;
    std::vector<NxActor*> boxes;
    std::vector<NxVec3> places;
    for (int i = 0; i < kBoxCount; ++i)
    {
        // A grid of 20 by 15 places, 2 apart: box 47 goes to x = 14, z = 4. Boxes are 1 wide, so
        // neighbours keep a gap of 1 and the plane is the only thing they touch.
        places.push_back(NxVec3((float)(i % 20) * 2.0f, 0.5f, (float)(i / 20) * 2.0f));
        boxes.push_back(Box(places.back(), NxVec3(0.5f, 0.5f, 0.5f), true));
        boxes.back()->setGroup(1);
    }
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_TOUCH);
    Step(2);
    // Every third box goes and a box of another size takes its place, made after all others.
    for (int i = 0; i < kBoxCount; i += 3)
    {
        scene->releaseActor(*boxes[(size_t)i]);
        boxes[(size_t)i] = nullptr;
    }
    std::vector<NxActor*> remade;
    for (int i = 0; i < kBoxCount; i += 3)
    {
        NxVec3 place = places[(size_t)i];
        // The new boxes are half the size, so they rest at 0.25. A body that had kept the shape or
        // the position of the box it replaced would show at the wrong height.
        place.y = 0.25f;
        remade.push_back(Box(place, NxVec3(0.25f, 0.25f, 0.25f), true));
        remade.back()->setGroup(1);
        places[(size_t)i] = place;
    }
    for (int i = 0, next = 0; i < kBoxCount; i += 3)
        boxes[(size_t)i] = remade[(size_t)next++];
    Step(20);

    for (int i = 0; i < kBoxCount; ++i)
    {
        const NxVec3 position = boxes[(size_t)i]->getGlobalPosition();
        EXPECT_NEAR(position.x, places[(size_t)i].x, 0.01f) << "box " << i;
        EXPECT_NEAR(position.y, places[(size_t)i].y, 0.01f) << "box " << i;
        EXPECT_NEAR(position.z, places[(size_t)i].z, 0.01f) << "box " << i;
    }
    // Earlier steps filled the lists too; from here they hold the reports of one step.
    pairs.boxes.clear();
    pairs.pointCounts.clear();
    Step();
    // The order of making, written out: the 200 boxes that were never released, in their old
    // order, followed by the 100 remade ones. Comparing whole vectors also catches a pair that is
    // missing or comes twice.
    std::vector<NxActor*> expected;
    for (int i = 0; i < kBoxCount; ++i)
        if (i % 3 != 0)
            expected.push_back(boxes[(size_t)i]);
    expected.insert(expected.end(), remade.begin(), remade.end());
    EXPECT_EQ(pairs.boxes, expected);
    for (size_t i = 0; i < pairs.pointCounts.size(); ++i)
        EXPECT_GT(pairs.pointCounts[i], 0u) << "pair " << i;
}

// A box moved to rest across the two slabs of one static floor touches it through two manifolds,
// the second made after those of the boxes put down meanwhile, so that the library lists the
// pair's manifolds apart and out of the pairs' order; boxes of a group that asks only for the
// start of touch join in the step looked at. Each pair comes once, in creation order, its points
// name its own shapes with the normal towards the floor, and its normal force bears its weight.
TEST_F(PhysicsKit, EachPairsPointsNameItsOwnShapesAndItsForceBearsItsWeightHoweverTheLibraryListsItsManifolds)
{
    struct Report
    {
        NxActor* actors[2];
        NxU32 events;
        NxVec3 sumNormalForce;
        std::vector<NxContactPoint> points;
    };
    class RecordingPairs : public NxUserContactReport
    {
    public:
        void onContactNotify(NxContactPair& pair, NxU32 events) override
        {
            // Copies everything it needs, the points included, because the checks run after the
            // step and the pair is only looked at inside the callback.
            reports.push_back(Report { { pair.actors[0], pair.actors[1] }, events, pair.sumNormalForce, std::vector<NxContactPoint>(pair.points.begin(), pair.points.end()) });
        }
        std::vector<Report> reports;
    } pairs;
    scene->setUserContactReport(&pairs);
    NxBoxShapeDesc slabs[2];
    NxActorDesc floorDesc;
    for (int i = 0; i < 2; ++i)
    {
        slabs[i].dimensions = NxVec3(5.0f, 0.5f, 50.0f);
        // The slabs cover x from -10 to 0 and from 0 to 10 with their tops at y = 0, and meet at x
        // = 0. A box centred there rests half on each.
        slabs[i].localPose.t = NxVec3(i == 0 ? -5.0f : 5.0f, -0.5f, 0.0f);
        floorDesc.shapes.push_back(&slabs[i]);
    }
    NxActor* floor = scene->createActor(floorDesc);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->getNbShapes(), 2u);
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_TOUCH);
    // Group 2 does not ask for the touch itself, so its boxes report once when they land on the
    // floor and are silent after that.
    scene->setActorGroupPairFlags(0, 2, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH);
    const NxVec3 halfSize(0.5f, 0.5f, 0.5f);
    NxActor* straddling = Box(NxVec3(-2.5f, 0.5f, 0.0f), halfSize, true);
    straddling->setGroup(1);
    Step(2);
    std::vector<NxActor*> expected = { straddling };
    for (int i = 0; i < 6; ++i)
    {
        expected.push_back(Box(NxVec3(i % 2 == 0 ? -2.5f : 2.5f, 0.5f, 3.0f + 2.0f * (float)i), halfSize, true));
        expected.back()->setGroup(1);
    }
    Step(2);
    // Two steps on the left slab have given the pair its first contact already. Moving the box
    // onto the seam adds the contact with the right slab later than those of the six boxes made in
    // between.
    straddling->setGlobalPosition(NxVec3(0.0f, 0.5f, 0.0f));
    straddling->setLinearVelocity(NxVec3(0.0f, 0.0f, 0.0f));
    Step(2);
    for (int i = 0; i < 3; ++i)
    {
        expected.push_back(Box(NxVec3(i % 2 == 0 ? 2.5f : -2.5f, 0.5f, -3.0f - 2.0f * (float)i), halfSize, true));
        expected.back()->setGroup(2);
    }
    // Cleared right before the step looked at. It is the first step for the three boxes of group 2
    // and a later one for the seven of group 1, so both kinds of event fall into it.
    pairs.reports.clear();
    Step();

    ASSERT_EQ(pairs.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Report& report = pairs.reports[i];
        EXPECT_EQ(report.actors[0], floor) << "pair " << i;
        EXPECT_EQ(report.actors[1], expected[i]) << "pair " << i;
        // Entries 0 to 6 are the straddling box and the six of group 1, still touching; 7 to 9 are
        // the boxes of group 2, which have just begun to.
        EXPECT_EQ(report.events, i < 7 ? (NxU32)NX_NOTIFY_ON_TOUCH : (NxU32)NX_NOTIFY_ON_START_TOUCH) << "pair " << i;
        ASSERT_FALSE(report.points.empty()) << "pair " << i;
        std::set<NxShape*> floorShapes;
        for (const NxContactPoint& point : report.points)
        {
            floorShapes.insert(point.shapes[0]);
            EXPECT_EQ(point.shapes[1], expected[i]->getShapes()[0]) << "pair " << i;
            EXPECT_NEAR(point.normal.y, -1.0f, 1e-3f) << "pair " << i;
        }
        // The straddling box must name both slabs, the others just the one beneath them. Points
        // credited to the wrong manifold would change these counts.
        EXPECT_EQ(floorShapes.size(), i == 0 ? 2u : 1u) << "pair " << i;
        for (NxShape* shape : floorShapes)
            EXPECT_TRUE(shape == floor->getShapes()[0] || shape == floor->getShapes()[1]) << "pair " << i;
        // The floor bears the box: the force on it is the box's weight, downwards.
        EXPECT_NEAR(report.sumNormalForce.y, -kGravity, 0.2f * kGravity) << "pair " << i;
    }
    pairs.reports.clear();
    Step();
    EXPECT_EQ(pairs.reports.size(), 7u) << "the start of touch is told once";
}

TEST_F(PhysicsKit, FrozenAxesAndGravityOffHoldTheBodyWhereTheySay)
{
    NxActor* frozen = EmptyBody(NxVec3(0.0f, 10.0f, 0.0f));
    frozen->raiseBodyFlag(NX_BF_FROZEN_POS_Y);
    frozen->setLinearVelocity(NxVec3(1.0f, 1.0f, 0.0f));
    NxActor* floating = EmptyBody(NxVec3(0.0f, 10.0f, 0.0f));
    floating->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // Gravity changes after the flags were set, so this also checks that a new scene gravity does
    // not give its weight back to a body that has gravity switched off.
    scene->setGravity(NxVec3(0.0f, -20.0f, 0.0f));
    Step(10);
    EXPECT_NEAR(frozen->getGlobalPosition().y, 10.0f, 1e-5f);
    // The initial velocity has a part along the frozen y and a part along x. Only x may show: 1
    // m/s over ten steps is 0.2 m.
    EXPECT_NEAR(frozen->getGlobalPosition().x, 10.0f * kStep, 1e-4f) << "the free axes still move";
    EXPECT_NEAR(floating->getGlobalPosition().y, 10.0f, 1e-5f);
    // Clearing the flag has to bring gravity back for a body that already exists; one step is
    // enough to see it sink.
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
    // No mass is given in the body, so it follows from the density: each unit cube weighs 2. With
    // equal masses at x = -1 and x = 3 the centre of mass falls at x = 1.
    desc.density = 2.0f;
    desc.globalPose.t = NxVec3(0.0f, 4.0f, 0.0f);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_NEAR(actor->getMass(), 4.0f, 1e-5f) << "two unit cubes at density 2";
    EXPECT_NEAR(actor->getCMassLocalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().y, 4.0f, 1e-5f);
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPose().t.x, 3.0f, 1e-5f);

    // Moves the centre of mass inside the actor. The actor's own frame, which callers use for its
    // position and its shapes, must stay at x = 0 while the centre goes to -1.
    actor->setCMassOffsetLocalPosition(NxVec3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(actor->getGlobalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, -1.0f, 1e-5f);
    // A new mass scales the body and must not work out the centre again from the shapes, which
    // would bring it back to x = 1.
    actor->setMass(10.0f);
    EXPECT_NEAR(actor->getCMassLocalPosition().x, -1.0f, 1e-5f);
}

TEST_F(PhysicsKit, EverythingTheKitTookGoesBackThroughTheAllocatorWhenTheSDKIsReleased)
{
    StaticPlane();
    Box(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    Step(10);
    EXPECT_GT(allocator.total.load(), 10) << "the library's memory comes from the allocator";
    // Released with the actors and the scene still in place: the SDK has to take down all it owns,
    // pools included, for the count to reach 0. The pointer is cleared so that TearDown leaves it
    // alone.
    sdk->release();
    sdk = nullptr;
    EXPECT_EQ(allocator.live.load(), 0);
    EXPECT_EQ(NxGetPhysicsSDK(), nullptr);
}

TEST_F(PhysicsKit, TheLibrarysBlocksKeepTheirAlignmentAndSmallOnesComeFromPoolsBySize)
{
#if defined(KORVA_SYSTEM_ALLOCATOR)
    // The sanitizer builds give every block its own allocation.
    const bool pools = false;
#else
    const bool pools = true;
#endif
    const struct
    {
        const char* name;
        size_t size;
        int alignment;
        bool pooled;
    } rows[] = {
        { "empty", 0, 16, true },
        { "one byte", 1, 16, true },
        { "a broad-phase entry", 96, 16, true },
        { "the largest pooled", 128, 16, true },
        { "one past the pools", 129, 16, false },
        { "a large array", 40000, 16, false },
        { "small at 64", 24, 64, false },
        { "large at 128", 1000, 128, false },
    };
    // The row is a copy, so that its pooled mark can be switched off in builds where no pools are
    // used.
    for (auto row : rows)
    {
        SCOPED_TRACE(row.name);
        row.pooled = row.pooled && pools;
        const long liveBefore = allocator.live.load();
        char* block = static_cast<char*>(NxLibraryAllocate(row.size, row.alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (uintptr_t)row.alignment, 0u);
        // Writes the block from end to end. If it were shorter than asked, or shared room with the
        // header in front of it, the free that follows would run into damaged data.
        std::memset(block, 0xA5, row.size);
        NxLibraryFree(block);
        // A block of its own goes back at once; a pool keeps its storage.
        if (!row.pooled)
        {
            EXPECT_EQ(allocator.live.load(), liveBefore);
        }
        // A pooled block is the next one of its size.
        char* again = static_cast<char*>(NxLibraryAllocate(row.size, row.alignment));
        if (row.pooled)
        {
            // The pool hands out the block given back last, so the same address returns as long as
            // nothing else allocates that size in between.
            EXPECT_EQ(again, block);
        }
        NxLibraryFree(again);
    }
    NxLibraryFree(nullptr);

    // Blocks of one size made one after another lie side by side: a slot is the block and its
    // 16-byte header.
    std::vector<char*> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back(static_cast<char*>(NxLibraryAllocate(96, 16)));
    // The order in which the pool hands out its slots is not part of the promise, so the addresses
    // are sorted before neighbours are compared. Two neighbours are 96 + 16 = 112 bytes apart.
    std::vector<char*> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    int sideBySide = 0;
    for (size_t i = 1; i < sorted.size(); ++i)
        sideBySide += sorted[i] - sorted[i - 1] == 112 ? 1 : 0;
    if (pools)
    {
        // A thousand blocks have 999 gaps. Up to nine may be wider, which leaves room for the
        // places where one stretch of the pool ends and the next begins.
        EXPECT_GE(sideBySide, 990);
    }
    for (char* entry : entries)
        NxLibraryFree(entry);
}

TEST_F(PhysicsKit, TheLibrarysPoolsServeThreadsAtOnce)
{
    // Cloth scenes step on workers while the main thread steps its own scene.
    auto work = [](unsigned seed, bool& intact) {
        // Each run keeps its own list of blocks and its own seed, so the two threads share nothing
        // but the pools under test.
        std::vector<std::pair<unsigned char*, size_t> > held;
        for (int i = 0; i < 20000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // Sizes run from 0 to 199 and so fall on both sides of the 128-byte limit: pooled
            // blocks and blocks of their own are mixed in the same run.
            const size_t size = (seed >> 8) % 200;
            // Blocks pile up until 64 are held. After that the loop swings between giving one back
            // and taking a new one, which keeps the pools busy with blocks freed out of order.
            if (held.size() < 64)
            {
                unsigned char* block = static_cast<unsigned char*>(NxLibraryAllocate(size, 16));
                // The size is below 256, so it fits the byte used to fill the block. Should both
                // threads be handed the same memory, one would find the other's number in it
                // before freeing.
                std::memset(block, (int)(size & 0xFF), size);
                held.emplace_back(block, size);
                continue;
            }
            const size_t index = (seed >> 16) % held.size();
            for (size_t b = 0; b < held[index].second; ++b)
                intact = intact && held[index].first[b] == (unsigned char)(held[index].second & 0xFF);
            NxLibraryFree(held[index].first);
            // Fills the gap with the last entry and shortens the list, which avoids moving all the
            // entries behind it; their order has no meaning here.
            held[index] = held.back();
            held.pop_back();
        }
        for (auto& block : held)
            NxLibraryFree(block.first);
    };
    // One flag for each thread, so neither writes what the other reads. Both are looked at after
    // the join, when the second thread is done.
    bool intact[2] = { true, true };
    std::thread other(work, 7u, std::ref(intact[1]));
    work(11u, intact[0]);
    other.join();
    EXPECT_TRUE(intact[0]);
    EXPECT_TRUE(intact[1]);
}

TEST_F(PhysicsKit, TheSDKIsSharedAndRefusesAnotherVersion)
{
    NxSDKCreateError error = NXCE_NO_ERROR;
    // The version is checked before an existing SDK is handed out: the call gives null and an
    // error code although one is already running.
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, nullptr, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
    NxPhysicsSDK* again = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), &error);
    EXPECT_EQ(again, sdk);
    // Each successful create counts as one holder. This gives back the second hold, and the
    // fixture's own keeps the SDK alive until TearDown.
    again->release();
    EXPECT_EQ(NxGetPhysicsSDK(), sdk) << "still held by the first creator";
    EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, kNaN));
    EXPECT_TRUE(sdk->setParameter(NX_SKIN_WIDTH, 0.01f));
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
}

TEST_F(PhysicsKit, AZeroLengthStepFindsContactsWithoutMovingAnything)
{
    RecordingContacts contacts;
    // The box starts 0.05 deep in the plane, so a contact is there to be found without any motion,
    // and a solver that pushed it out would change its height.
    NxActor* box = ReportedBoxOverPlane(contacts, 0.45f, 2, NX_NOTIFY_ON_START_TOUCH);
    // Called directly because Step passes 0.02. The height is compared exactly: with no time
    // passing nothing may move, not even to resolve the overlap.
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
    // The volume reaches from y = -1 to 1. The box, 0.25 in half size and starting at 2, enters
    // after falling 0.75 and is clear of it after 3.25, within the 60 steps, in which it falls
    // about 7.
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
    // The events between the first and the last must all be stays. A second enter or an early
    // leave would mean that the overlap was lost for a step on the way.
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
    // The plane serves twice here: as the static partner that the static trigger must not report,
    // and as the floor that holds the body only while its shape is solid.
    StaticPlane();
    // A static trigger over the plane: neither moves, so they are no pair.
    NxActor* resting = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(1.0f, 1.0f, 1.0f), false);
    resting->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    // At x = 5 the body is clear of the static trigger, which ends at x = 1, so the events that
    // come can only be about the body's shape and the plane.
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
    // By now the body is far below the plane, so it is put back above it at rest before the solid
    // shape is tried.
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
        // Each trigger reaches 0.7 from its centre and so surrounds one box of the body without
        // touching the other, whose near side is 1.5 away. Without the release there would be one
        // event from each.
        NxActor* volume = Box(NxVec3(x, 0.5f, 0.0f), NxVec3(0.7f, 0.7f, 0.7f), false);
        volume->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    }
    // All actors here are in group 0, so this one setting makes the body's contact with the plane
    // report.
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ALL);
    NxShape* released = body->getShapes()[1];
    // The first trigger event releases the right box: its own trigger event is not handed out,
    // and the contact points it had are kept with no shape.
    triggers.onEvent = [&] {
        // The event is already in the list when this runs, so a size of 1 picks out the first
        // event and the shape is released just once.
        if (triggers.events.size() == 1)
            body->releaseShape(*released);
    };
    Step();
    ASSERT_EQ(triggers.events.size(), 1u);
    EXPECT_NE(triggers.events[0].other, released);
    // Without this the loop could pass on points that name only living shapes, and the case the
    // test is about would go unnoticed.
    bool deletedSeen = false;
    // The flag and the pointer must agree on both sides of each point: a shape marked as deleted
    // is null, and one not marked is there to be used.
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

// Shapes keep an index and not a pointer, and a freed index is given to the next material made.
// The shape therefore has to be moved to index 0 at the release, or it would silently take on the
// newcomer's friction.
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
    // A value in range first, then one that the descriptor refuses: the getter has to give the
    // first again. The static friction along V was never set, so it must still be the default of
    // 0.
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

// The same push in two directions on the same values, with and without the flag. The isotropic
// rows show that the V values are ignored unless the flag is set.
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
        // The larger friction of the two materials counts, so the box's friction of 1 is not
        // lowered by the floor, which keeps the default material.
        desc.frictionCombineMode = NX_CM_MAX;
        NxMaterial* material = scene->createMaterial(desc);
        ASSERT_NE(material, nullptr);
        NxActor* floor = Box(NxVec3(0.0f, -0.5f, 0.0f), NxVec3(50.0f, 0.5f, 50.0f), false);
        NxActor* box = Box(NxVec3(0.0f, 0.5f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
        box->getShapes()[0]->setMaterial(material->getMaterialIndex());
        // Lets the box settle on the floor before it is pushed, so friction acts from the first
        // step of the slide.
        Step(5);
        box->setLinearVelocity(row.push);
        Step(50);
        const float travelled = std::sqrt(box->getGlobalPosition().x * box->getGlobalPosition().x + box->getGlobalPosition().z * box->getGlobalPosition().z);
        // Friction 1 stops a push of 4 m/s within 0.41 s and 0.82 m; without friction it goes 4 m.
        if (row.slides)
            EXPECT_GT(travelled, 3.0f);
        else
            EXPECT_LT(travelled, 1.2f);
        // Actors first, then the material they use; the next row starts on an empty floor with a
        // material made anew.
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
    // The box is set by half sizes and measured whole: 2 gives 4 along y, 3 gives 6 along z. The
    // kit has to renew the bounds at once, as no step runs in between.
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
    // One report for each of the five calls above, the last being a height given to a sphere,
    // which has none. The sizes read afterwards are those set before.
    EXPECT_EQ(stream.errors.size(), 5u);
    EXPECT_EQ(box->getWorldBounds().max.y, before.max.y);
    EXPECT_EQ(box->getDimensions().x, 1.0f);
    EXPECT_EQ(sphere->getRadius(), 0.25f);
    EXPECT_EQ(capsule->getHeight(), 2.0f);
    // A capsule whose segment is 0 is a sphere, which the kit takes.
    capsule->setHeight(0.0f);
    EXPECT_EQ(capsule->getHeight(), 0.0f);
}

// The near face of the wall is at 1000 - 1 = 999. With the largest float as the limit, an end
// point worked out as origin plus direction times length is too far off to be usable, so the kit
// has to cut the ray to something finite without losing accuracy.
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
    // The same ray with a limit 1 short of the face, and below one pointing away: a hit behind the
    // origin must not count however long the ray is.
    EXPECT_FALSE(shape.raycast(ray, 998.0f, 0xFFFFFFFFu, hit, false));
    const NxRay away { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, -1.0f) };
    EXPECT_FALSE(shape.raycast(away, std::numeric_limits<float>::max(), 0xFFFFFFFFu, hit, false));
}

TEST_F(PhysicsKit, CCDSkeletonsKeepTheirMeshAndStopAFastBodyAtAThinWall)
{
    // A small tetrahedron: four points and four triangles, three indices each. The strides tell
    // the kit how far apart entries lie, which here is simply the size of one.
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
    // The mesh has points 0 to 3, so index 4 points past the end; a copy taken without this check
    // would read foreign memory later.
    const NxU32 outside[] = { 0, 1, 4 };
    broken.numTriangles = 1;
    broken.triangles = outside;
    EXPECT_EQ(sdk->createCCDSkeleton(broken), nullptr);
    EXPECT_TRUE(stream.Mentions("createCCDSkeleton"));

    // Continuous detection needs both this setting of the SDK and a skeleton on the shape. The
    // loop leaves the setting on and changes just the skeleton, which shows what the skeleton
    // adds.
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
            // The indices are one flat list, so entry 5 is the last corner of the second triangle:
            // 0, 1, 2, 0, 1, 3.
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
        // The shape refers to the skeleton, so the actor goes first. The count of 0 at the end
        // also shows that the refused mesh left nothing behind.
        scene->releaseActor(*bullet);
        if (skeleton != nullptr)
            sdk->releaseCCDSkeleton(*skeleton);
    }
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 0u);
}

// The entry of a ray into a box or a sphere worked out from the ray and the solid alone, in
// double precision, so that grazing rays are not decided by the reference's own rounding.
struct AnalyticEntry
{
    // A miss leaves the other two fields at their starting values; they mean something only when
    // this is true.
    bool hit = false;
    float distance = 0.0f;
    NxVec3 normal;
};

struct Double3
{
    double v[3];
    double operator[](int i) const { return v[i]; }
};

Double3 ToDouble(const NxVec3& v)
{
    return Double3 { { v.x, v.y, v.z } };
}

double DotDouble(const Double3& a, const Double3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Measures the ray against the three pairs of parallel faces in the box's own axes. The ray is
// inside the box from the latest entry to the earliest exit over the three axes; the axis of that
// latest entry names the face it came through. The direction should have length 1 for the result
// to be a distance.
AnalyticEntry EnterRotatedBox(const NxVec3& origin, const NxVec3& direction, const NxVec3& centre, const NxQuat& rotation, const NxVec3& halfSize)
{
    AnalyticEntry entry;
    // The box's axes in the world.
    Double3 axes[3];
    for (int i = 0; i < 3; ++i)
    {
        NxVec3 unit(0.0f, 0.0f, 0.0f);
        unit[i] = 1.0f;
        axes[i] = ToDouble(RotateVectorByQuat(rotation, unit));
    }
    const Double3 offset = ToDouble(origin - centre);
    const Double3 d = ToDouble(direction);
    double enter = -1e30, exit = 1e30;
    int axis = -1;
    double sign = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const double o = DotDouble(axes[i], offset);
        const double along = DotDouble(axes[i], d);
        // Parallel to this pair of faces the division below would blow up. The ray then either
        // runs outside them for its whole length and misses, or stays between them and this axis
        // sets no limit.
        if (std::fabs(along) < 1e-12)
        {
            if (std::fabs(o) > halfSize[i])
                return entry;
            continue;
        }
        // For a half size of 1, an origin at -5 on this axis and a direction along it, the faces
        // are met at 4 and 6. A ray going the other way along the axis gives them in reverse,
        // hence the swap.
        double t0 = (-halfSize[i] - o) / along, t1 = (halfSize[i] - o) / along;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            axis = i;
            // The face entered looks back at the ray, so its normal has the opposite sign to the
            // direction along the axis.
            sign = along > 0.0 ? -1.0 : 1.0;
        }
        exit = std::min(exit, t1);
    }
    // Three ways to miss: no axis gave an entry, the ray leaves one pair of faces before it enters
    // another, or the entry lies behind the origin. The last covers an origin inside the box too,
    // which the kit does not count as a hit either.
    if (axis < 0 || enter > exit || enter < 0.0)
        return entry;
    entry.hit = true;
    entry.distance = (float)enter;
    entry.normal = NxVec3((float)(axes[axis][0] * sign), (float)(axes[axis][1] * sign), (float)(axes[axis][2] * sign));
    return entry;
}

AnalyticEntry EnterSphere(const NxVec3& origin, const NxVec3& direction, const NxVec3& centre, float radius)
{
    AnalyticEntry entry;
    const Double3 offset = ToDouble(origin - centre);
    const Double3 d = ToDouble(direction);
    // Solves |offset + d t| = radius for a direction of length 1, so the square term drops out.
    // With the centre 5 ahead and a radius of 1, b = -5, c = 24 and the discriminant is 1, which
    // gives t = 4.
    const double b = DotDouble(offset, d);
    const double c = DotDouble(offset, offset) - (double)radius * radius;
    const double discriminant = b * b - c;
    // c at or below 0 means the origin is in or on the sphere, which is a miss here as it is for
    // boxes. A negative discriminant passes the sphere by, and a negative root has it behind the
    // ray.
    if (c <= 0.0 || discriminant < 0.0 || -b - std::sqrt(discriminant) < 0.0)
        return entry;
    const double t = -b - std::sqrt(discriminant);
    entry.hit = true;
    entry.distance = (float)t;
    entry.normal = NxVec3((float)((offset[0] + d[0] * t) / radius), (float)((offset[1] + d[1] * t) / radius), (float)((offset[2] + d[2] * t) / radius));
    return entry;
}

float Random(float low, float high)
{
    return low + (high - low) * (float)std::rand() / (float)RAND_MAX;
}

TEST_F(PhysicsKit, RandomRaysMeetRotatedBoxesAndSpheresWhereTheSolidsSayToAThousandth)
{
    // A fixed seed, so that a failing ray number means the same ray when the test is run again.
    std::srand(106);
    struct Solid
    {
        bool box;
        NxVec3 centre;
        NxQuat rotation;
        NxVec3 halfSize;
        float radius;
        NxShape* shape;
    };
    std::vector<Solid> solids;
    for (int i = 0; i < 12; ++i)
    {
        Solid solid;
        solid.box = i % 2 == 0;
        solid.centre = NxVec3(Random(-8.0f, 8.0f), Random(-8.0f, 8.0f), Random(-8.0f, 8.0f));
        solid.rotation = Normalize(NxQuat(Random(-1.0f, 1.0f), Random(-1.0f, 1.0f), Random(-1.0f, 1.0f), Random(-1.0f, 1.0f)));
        solid.halfSize = NxVec3(Random(0.2f, 2.0f), Random(0.2f, 2.0f), Random(0.2f, 2.0f));
        solid.radius = Random(0.3f, 2.0f);
        NxActorDesc desc;
        NxBoxShapeDesc box;
        box.dimensions = solid.halfSize;
        NxSphereShapeDesc sphere;
        sphere.radius = solid.radius;
        // The two branches have different pointer types, and the cast gives them the common base
        // that the list of shapes holds.
        desc.shapes.push_back(solid.box ? static_cast<NxShapeDesc*>(&box) : &sphere);
        desc.globalPose = NxMat34(solid.rotation, solid.centre);
        NxActor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        solid.shape = actor->getShapes()[0];
        solids.push_back(solid);
    }
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const NxVec3 origin(Random(-20.0f, 20.0f), Random(-20.0f, 20.0f), Random(-20.0f, 20.0f));
        const Solid& aimed = solids[(size_t)i % solids.size()];
        // Aims near the centre of one solid, off by up to 1.5 along each axis, so the rays give a
        // mix of clean hits, grazing ones and misses instead of mostly flying past.
        const NxVec3 direction = Normalize(aimed.centre + NxVec3(Random(-1.5f, 1.5f), Random(-1.5f, 1.5f), Random(-1.5f, 1.5f)) - origin);
        AnalyticEntry nearest;
        const Solid* nearestSolid = nullptr;
        for (const Solid& solid : solids)
        {
            const AnalyticEntry entry = solid.box ? EnterRotatedBox(origin, direction, solid.centre, solid.rotation, solid.halfSize)
                                                  : EnterSphere(origin, direction, solid.centre, solid.radius);
            // Solids may overlap or hide each other, so the ray is tried against all twelve and
            // the nearest entry is what the scene has to find.
            if (entry.hit && (!nearest.hit || entry.distance < nearest.distance))
            {
                nearest = entry;
                nearestSolid = &solid;
            }
        }
        NxRaycastHit hit;
        NxShape* shape = scene->raycastClosestShape(NxRay { origin, direction }, NX_ALL_SHAPES, hit);
        // Hit or miss has to agree before anything else is compared. A ray that misses on both
        // sides is done, and counts for nothing below.
        ASSERT_EQ(shape != nullptr, nearest.hit) << "ray " << i;
        if (shape == nullptr)
            continue;
        ++hits;
        EXPECT_EQ(shape, nearestSolid->shape) << "ray " << i;
        EXPECT_NEAR(hit.distance, nearest.distance, 1e-3f) << "ray " << i;
        EXPECT_LT(Magnitude(hit.worldNormal - nearest.normal), 1e-3f) << "ray " << i;
        EXPECT_LT(Magnitude(hit.worldImpact - (origin + direction * nearest.distance)), 1e-3f) << "ray " << i;
    }
    // Guards the test itself: were most rays to miss, the comparisons above would hardly have run.
    EXPECT_GT(hits, 500);
}

// The three boxes stand in one line, so what a ray returns depends on the filters alone. The near
// box hides the middle one unless a filter removes it.
TEST_F(PhysicsKit, SceneRaysHonourTheActiveGroupsTheShapeKindsAndShapesThatDisableRaycasting)
{
    // Along +z: a static box of group 3 at z = 5, a body's box of group 4 at z = 10, a static
    // box at z = 15 that disables raycasting.
    NxActor* near = Box(NxVec3(0.0f, 0.0f, 5.0f), NxVec3(1.0f, 1.0f, 1.0f), false, 3);
    NxActor* middle = Box(NxVec3(0.0f, 0.0f, 10.0f), NxVec3(1.0f, 1.0f, 1.0f), true, 4);
    NxActor* far = Box(NxVec3(0.0f, 0.0f, 15.0f), NxVec3(1.0f, 1.0f, 1.0f), false, 3);
    far->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    const NxRay ray { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 1.0f) };
    struct Row
    {
        const char* name;
        NxShapesType types;
        // A mask with one bit for each collision group: 1 << 4 admits group 4 only, and 0 admits
        // none.
        NxU32 groups;
        NxActor* expected;
    };
    const Row rows[] = {
        { "every group", NX_ALL_SHAPES, 0xFFFFFFFFu, near },
        { "no group", NX_ALL_SHAPES, 0u, nullptr },
        { "group 4 only", NX_ALL_SHAPES, 1u << 4, middle },
        { "dynamic shapes only", NX_DYNAMIC_SHAPES, 0xFFFFFFFFu, middle },
        { "static shapes of group 3, the far one hidden", NX_STATIC_SHAPES, 1u << 3, near },
    };
    for (const Row& row : rows)
    {
        NxRaycastHit hit;
        NxShape* shape = scene->raycastClosestShape(ray, row.types, hit, row.groups);
        EXPECT_EQ(shape != nullptr ? &shape->getActor() : nullptr, row.expected) << row.name;
        EXPECT_EQ(scene->raycastAnyShape(ray, row.types, row.groups), row.expected != nullptr) << row.name;
    }
    // Every shape the ray meets, the hidden one left out.
    struct Collect : NxUserRaycastReport
    {
        bool onHit(const NxRaycastHit& hit) override
        {
            distances.push_back(hit.distance);
            // Returning true asks for the next shape. They may arrive in any order, which is why
            // the distances are sorted before they are compared.
            return true;
        }
        std::vector<float> distances;
    } all;
    EXPECT_EQ(scene->raycastAllShapes(ray, all, NX_ALL_SHAPES), 2u);
    std::sort(all.distances.begin(), all.distances.end());
    ASSERT_EQ(all.distances.size(), 2u);
    EXPECT_NEAR(all.distances[0], 4.0f, 1e-5f);
    EXPECT_NEAR(all.distances[1], 9.0f, 1e-5f);
    // The distance limit, and a ray of no length limit that reaches any distance.
    NxRaycastHit hit;
    // The near box's face is 4 away, just out of reach of 3.9.
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 3.9f), nullptr);
    NxActor* distant = Box(NxVec3(0.0f, 0.0f, -100000.0f), NxVec3(1.0f, 1.0f, 1.0f), false);
    const NxRay back { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, -1.0f) };
    ASSERT_EQ(scene->raycastClosestShape(back, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, NX_MAX_F32), distant->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 99999.0f, 1e-1f);
    // A ray that starts inside a box does not hit it.
    const NxRay inside { NxVec3(0.0f, 0.0f, 5.0f), NxVec3(0.0f, 0.0f, 1.0f) };
    ASSERT_NE(scene->raycastClosestShape(inside, NX_ALL_SHAPES, hit), nullptr);
    // The origin is the centre of the near box, so the ray leaves that one without a hit and the
    // first shape it enters is the middle box.
    EXPECT_EQ(&hit.shape->getActor(), middle);
}

TEST_F(PhysicsKit, CapsuleAndPlaneRaysEnterWhereTheirSurfacesAre)
{
    NxCapsuleShapeDesc capsule;
    capsule.radius = 0.5f;
    capsule.height = 2.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&capsule);
    // The capsule's axis runs along y around 5: the straight part spans 4 to 6 and the caps end at
    // 3.5 and 6.5. A ray from y = 10 thus meets the top after 3.5, and one at height 5.5 meets the
    // side at x = -0.5.
    desc.globalPose.t = NxVec3(0.0f, 5.0f, 0.0f);
    scene->createActor(desc);
    // The plane's actor lifted by 1: the ground lies at y = 1.
    NxPlaneShapeDesc plane;
    NxActorDesc ground;
    ground.shapes.push_back(&plane);
    ground.globalPose.t = NxVec3(0.0f, 1.0f, 0.0f);
    scene->createActor(ground);
    struct Row
    {
        const char* name;
        NxVec3 origin;
        NxVec3 direction;
        float distance;
        NxVec3 normal;
    };
    const Row rows[] = {
        { "the cylinder's side", NxVec3(-5.0f, 5.5f, 0.0f), NxVec3(1.0f, 0.0f, 0.0f), 4.5f, NxVec3(-1.0f, 0.0f, 0.0f) },
        { "the top cap", NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f), 3.5f, NxVec3(0.0f, 1.0f, 0.0f) },
        { "the plane beside it", NxVec3(3.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f), 9.0f, NxVec3(0.0f, 1.0f, 0.0f) },
    };
    for (const Row& row : rows)
    {
        NxRaycastHit hit;
        ASSERT_NE(scene->raycastClosestShape(NxRay { row.origin, row.direction }, NX_ALL_SHAPES, hit), nullptr) << row.name;
        EXPECT_NEAR(hit.distance, row.distance, 1e-4f) << row.name;
        EXPECT_LT(Magnitude(hit.worldNormal - row.normal), 1e-4f) << row.name;
    }
    // From below the plane nothing is met going up.
    NxRaycastHit hit;
    // The ray starts at y = 0, under the plane at 1, and crosses it from behind. A plane is
    // entered from its front only.
    EXPECT_EQ(scene->raycastClosestShape(NxRay { NxVec3(3.0f, 0.0f, 0.0f), NxVec3(0.0f, 1.0f, 0.0f) }, NX_ALL_SHAPES, hit), nullptr);
}

TEST_F(PhysicsKit, CapsuleSweepsReportWhereAlongTheMotionTheyFirstTouchAndEveryShapeWhenAskedTo)
{
    NxActor* near = Box(NxVec3(0.0f, 0.0f, 5.5f), NxVec3(2.0f, 2.0f, 0.5f), false);
    NxActor* far = Box(NxVec3(0.0f, 0.0f, 8.5f), NxVec3(2.0f, 2.0f, 0.5f), true);
    // A capsule of radius 0.5 along x: its front reaches the near box's face at z = 5 after 4.5.
    const NxCapsule capsule(NxSegment(NxVec3(-0.5f, 0.0f, 0.0f), NxVec3(0.5f, 0.0f, 0.0f)), 0.5f);
    NxSweepQueryHit hits[4];
    // Without the flag for all hits the buffer has room for four but one comes back, the nearest.
    // t is a fraction of the motion, so 4.5 along a motion of 9 is 0.5.
    ASSERT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 9.0f), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 4, hits, nullptr), 1u);
    EXPECT_EQ(&hits[0].hitShape->getActor(), near);
    EXPECT_NEAR(hits[0].t * 9.0f, 4.5f, 1e-3f);
    EXPECT_LT(Magnitude(hits[0].normal - NxVec3(0.0f, 0.0f, -1.0f)), 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 5.0f, 1e-3f);
    ASSERT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 9.0f), NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, 4, hits, nullptr), 2u);
    EXPECT_NE(hits[0].hitShape, hits[1].hitShape);
    // Statics are left out, so the near box no longer stands in the way and the far one, which has
    // a body, is found.
    EXPECT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 9.0f), NX_SF_DYNAMICS, nullptr, 4, hits, nullptr), 1u);
    EXPECT_EQ(&hits[0].hitShape->getActor(), far);
    EXPECT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 4.0f), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 4, hits, nullptr), 0u) << "too short";
    EXPECT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 0.0f), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 4, hits, nullptr), 0u) << "no motion";
    EXPECT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 9.0f), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 4, hits, nullptr, 0u), 0u) << "no group";
    // A sweep a million units long still finds the near box to the thousandth.
    ASSERT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0.0f, 0.0f, 1000000.0f), NX_SF_STATICS, nullptr, 4, hits, nullptr), 1u);
    // t is about 0.0000045 here. An error that would be lost in a sweep of 9 units is multiplied
    // by a million, so the touch must be found with far finer precision than a fixed step along
    // the motion would give.
    EXPECT_NEAR(hits[0].t * 1000000.0f, 4.5f, 1e-3f);
}

TEST_F(PhysicsKit, SweepsOntoALiftedPlaneTouchItWhereItLies)
{
    NxPlaneShapeDesc plane;
    NxActorDesc ground;
    ground.shapes.push_back(&plane);
    // The height of 2 is what matters; the shifts in x and z slide the plane along itself and must
    // not show in the point of contact.
    ground.globalPose.t = NxVec3(3.0f, 2.0f, -1.0f);
    scene->createActor(ground);
    NxSweepQueryHit hit;
    ASSERT_EQ(scene->linearSphereSweep(NxSphere(NxVec3(1.0f, 10.0f, 1.0f), 0.5f), NxVec3(0.0f, -20.0f, 0.0f), NX_SF_STATICS, nullptr, 1, &hit, nullptr), 1u);
    // The sphere's lowest point starts at 9.5, so it touches after 7.5. The point lies on the
    // plane, straight under the centre, and not at the centre itself.
    EXPECT_NEAR(hit.t * 20.0f, 7.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-3f);
    EXPECT_LT(Magnitude(hit.normal - NxVec3(0.0f, 1.0f, 0.0f)), 1e-3f);
}

TEST_F(PhysicsKit, AnActorsSweepMovesEachOfItsShapesAndNeverHitsItself)
{
    NxActor* wall = Box(NxVec3(0.0f, 0.0f, 6.0f), NxVec3(3.0f, 3.0f, 0.5f), false);
    NxActor* body = Box(NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f), true);
    // A second box 1 ahead of the first: it meets the wall first.
    NxBoxShapeDesc front;
    front.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    front.localPose.t = NxVec3(0.0f, 0.0f, 1.0f);
    NxShape* frontShape = body->createShape(front);
    NxSweepQueryHit hit;
    // The front box ends at z = 1.5 and the wall begins at 5.5, hence 4. Dynamic shapes are asked
    // for too, so the two boxes of the moving body would be found at once if it did not leave
    // itself out.
    ASSERT_EQ(body->linearSweep(NxVec3(0.0f, 0.0f, 10.0f), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &hit, nullptr), 1u);
    EXPECT_EQ(&hit.hitShape->getActor(), wall);
    EXPECT_EQ(hit.sweepShape, frontShape);
    EXPECT_NEAR(hit.t * 10.0f, 4.0f, 1e-3f);
    NxSweepQueryHit all[4];
    EXPECT_EQ(body->linearSweep(NxVec3(0.0f, 0.0f, 10.0f), NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, 4, all, nullptr), 2u) << "both shapes meet the wall";
}

TEST_F(PhysicsKit, OverlapsTestTheExactShapesOrTheirBoundsAsAsked)
{
    // A box turned 45 degrees about z: its bounds reach x = 1.414, its face only x = 1 along
    // the diagonal's normal; a sphere at (1.6, 1.6, 0) of radius 0.5 meets the bounds only.
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(1.0f, 1.0f, 1.0f);
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    // sin and cos of 22.5 degrees, half the angle, as a quaternion takes them.
    desc.globalPose = NxMat34(NxQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f), NxVec3(0.0f, 0.0f, 0.0f));
    NxActor* turned = scene->createActor(desc);
    NxShape* shape = turned->getShapes()[0];
    // The centre is 1.2 * 1.414 = 1.70 away along the diagonal; less the radius of 0.5 that leaves
    // 1.20, outside the face at 1. Its bounds begin at 0.7 in x and y, though, and so cross those
    // of the box, which reach 1.414.
    const NxSphere beside(NxVec3(1.2f, 1.2f, 0.0f), 0.5f);
    // Here the nearest point is 1.414 - 0.5 = 0.91 along the diagonal, inside the face at 1, so
    // the solids really meet.
    const NxSphere touching(NxVec3(1.0f, 1.0f, 0.0f), 0.5f);
    EXPECT_FALSE(shape->checkOverlapSphere(beside));
    EXPECT_TRUE(shape->checkOverlapSphere(touching));
    EXPECT_FALSE(scene->checkOverlapSphere(beside));
    EXPECT_TRUE(scene->checkOverlapSphere(touching));
    EXPECT_FALSE(scene->checkOverlapSphere(touching, NX_DYNAMIC_SHAPES));
    EXPECT_FALSE(scene->checkOverlapSphere(touching, NX_ALL_SHAPES, 0u));
    NxShape* found[4] = {};
    EXPECT_EQ(scene->overlapSphereShapes(beside, NX_ALL_SHAPES, 4, found, nullptr), 1u) << "the bounds meet";
    EXPECT_EQ(found[0], shape);
    // The last argument asks for the exact test. Without it the call above stops at the bounds and
    // returns a shape that the sphere does not touch.
    EXPECT_EQ(scene->overlapSphereShapes(beside, NX_ALL_SHAPES, 4, found, nullptr, 0xFFFFFFFFu, nullptr, true), 0u) << "the box does not";
    EXPECT_TRUE(scene->checkOverlapCapsule(NxCapsule(NxSegment(NxVec3(-3.0f, 0.0f, 0.0f), NxVec3(3.0f, 0.0f, 0.0f)), 0.1f)));
    EXPECT_FALSE(scene->checkOverlapCapsule(NxCapsule(NxSegment(NxVec3(-3.0f, 3.0f, 0.0f), NxVec3(3.0f, 3.0f, 0.0f)), 0.1f)));
}

TEST_F(PhysicsKit, BoxOverlapsFillTheBufferUpToItsSizeOrHandTheCallbackEveryShape)
{
    for (int i = 0; i < 10; ++i)
        Box(NxVec3((float)i * 3.0f, 0.0f, 0.0f), NxVec3(1.0f, 1.0f, 1.0f), false);
    NxBounds3 bounds;
    bounds.min = NxVec3(-1.0f, -1.0f, -1.0f);
    bounds.max = NxVec3(30.0f, 1.0f, 1.0f);
    NxShape* found[4] = {};
    // Ten boxes lie within the bounds and the buffer holds four. The call reports how many it
    // wrote, not how many there are, so a full buffer may mean that there are more.
    EXPECT_EQ(scene->overlapAABBShapes(bounds, NX_ALL_SHAPES, 4, found, nullptr), 4u);
    struct Count : NxUserEntityReport<NxShape*>
    {
        bool onEvent(NxU32 count, NxShape**) override
        {
            // Shapes may come in one batch or in several, so the counts are added up. Returning
            // true asks for the rest.
            total += count;
            return true;
        }
        NxU32 total = 0;
    } count;
    // With a callback no buffer is needed, and its size of 0 does not limit the result: the count
    // returned is that of all the shapes handed over.
    EXPECT_EQ(scene->overlapAABBShapes(bounds, NX_ALL_SHAPES, 0, nullptr, &count), 10u);
    EXPECT_EQ(count.total, 10u);
}

// Gravity is off, so each change of velocity comes from the call before it. The modes differ in
// what they divide by: force by mass and over the step, impulse by mass alone, velocity change by
// neither.
TEST_F(PhysicsKit, ForcesActOnDynamicBodiesInTheNextStepAndKinematicOnesTakeNone)
{
    scene->setGravity(NxVec3(0.0f, 0.0f, 0.0f));
    NxActor* body = EmptyBody(NxVec3(0.0f, 0.0f, 0.0f));
    body->setMass(2.0f);
    body->addForce(NxVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->getLinearVelocity().x, 0.0f) << "a force waits for the step";
    Step();
    // A force of 10 on a mass of 2 over 0.02 s adds 0.1 m/s. The second step adds nothing more,
    // because the force is dropped once it has acted.
    EXPECT_NEAR(body->getLinearVelocity().x, 10.0f / 2.0f * kStep, 1e-5f);
    Step();
    EXPECT_NEAR(body->getLinearVelocity().x, 0.1f, 1e-5f) << "and acts for that step only";
    body->addForce(NxVec3(0.0f, 3.0f, 0.0f), NX_VELOCITY_CHANGE);
    body->addForce(NxVec3(0.0f, 0.0f, 4.0f), NX_IMPULSE);
    Step();
    EXPECT_NEAR(body->getLinearVelocity().y, 3.0f, 1e-5f);
    // The impulse of 4 is divided by the mass of 2, while the velocity change of 3 arrives whole;
    // both were given before the same step and act on different axes.
    EXPECT_NEAR(body->getLinearVelocity().z, 2.0f, 1e-5f);
    // Off the centre of mass a force turns the body too.
    body->addForceAtPos(NxVec3(0.0f, 1.0f, 0.0f), NxVec3(1.0f, 0.0f, 0.0f), NX_IMPULSE);
    Step();
    EXPECT_GT(body->getAngularVelocity().z, 0.0f);
    const NxVec3 pointVelocity = body->getPointVelocity(body->getCMassGlobalPosition() + NxVec3(1.0f, 0.0f, 0.0f));
    // The point lies 1 along x from the centre, so turning about z carries it along y at exactly
    // the angular speed, on top of the body's own motion.
    EXPECT_NEAR(pointVelocity.y, body->getLinearVelocity().y + body->getAngularVelocity().z, 1e-5f);

    NxActor* kinematic = EmptyBody(NxVec3(5.0f, 0.0f, 0.0f));
    kinematic->raiseBodyFlag(NX_BF_KINEMATIC);
    // An impulse would move a free body of mass 1 at 100 m/s, so after one step the slightest
    // effect on the kinematic one would show.
    kinematic->addForce(NxVec3(100.0f, 0.0f, 0.0f), NX_IMPULSE);
    Step();
    EXPECT_EQ(kinematic->getGlobalPosition().x, 5.0f);
    const size_t reports = stream.errors.size();
    body->addForce(NxVec3(kNaN, 0.0f, 0.0f));
    // The vector is fine but 9 names no force mode. A value that is not finite and a mode that
    // does not exist are refused alike, with one report each.
    body->addTorque(NxVec3(1.0f, 0.0f, 0.0f), (NxForceMode)9);
    EXPECT_EQ(stream.errors.size(), reports + 2);
}
