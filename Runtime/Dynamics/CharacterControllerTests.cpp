// Tests of CharacterController over the kit's controllers: steps and slopes, the flags and
// velocity of moves, the simple move's grounded speed, the upright capsule, Transform teleports,
// hits recorded only for listeners and dispatched per move, root motion, the trigger refusal,
// sizes and the stored form.
#include "Runtime/Dynamics/CharacterController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "External/PhysicsKit/NxController.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Where a default controller (radius 0.3 and skin 0.08 around a capsule 2 high) rests on the
// ground at y = 0: its bottom grown by the skin a centimetre above the ground.
const float kRestingHeight = 1.09f;

// The controller's fields as version 1 stored them.
struct StoredControllerVersion1
{
    float height = 2.0f;
    float radius = 0.3f;
    // Above 45, so the upgrade from version 1 has something to lower.
    float slopeLimit = 60.0f;
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.0f;
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);

    // Uses the component's own field names, since the reader matches stored fields to the
    // component through the described tree. The base component's game object reference is left
    // out.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

// What "OnControllerColliderHit" handlers of the probe component do; each call is counted.
std::function<void(int)> gOnHit;
int gHitCalls = 0;

// The index is taken and the count raised before the handler runs, so a hit sent from inside the
// handler gets the next index.
void ProbeControllerHit(void*, int, MessageData&)
{
    const int call = gHitCalls++;
    if (gOnHit)
        gOnHit(call);
}

// Builds scenes of static boxes around a controller. Hits are observed through a probe component,
// which a test adds only when it wants the controller's object to listen.
class CharacterControllerTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // Handlers capture a test's local variables by reference, so one left over from an earlier
        // test must go before anything can send a hit.
        gOnHit = nullptr;
        gHitCalls = 0;
        PhysicsFixture::SetUp();
    }

    // Registered for the probe's class alone, so a controller's object without a probe does not
    // handle the message and records nothing.
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kControllerColliderHit, &ProbeControllerHit, kMessageParamScriptObject);
    }

    CharacterController* MakeController(const Vector3f& position)
    {
        return MakeCollider<CharacterController>("controller", kCharacterControllerClassID, position);
    }

    // A static box collider of the size with its centre at the position.
    BoxCollider* MakeBlock(const char* name, const Vector3f& position, const Vector3f& size, const Quaternionf& rotation = Quaternionf::identity)
    {
        Transform* transform = MakeTransform(name, position);
        transform->SetRotation(rotation);
        BoxCollider* box = AddCollider<BoxCollider>(*transform, kBoxColliderClassID);
        box->SetSize(size);
        return box;
    }

    // A unit thick and centred half a unit down, which puts its top face at y = 0.
    void MakeFloor() { MakeBlock("floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f)); }

    void AddListener(CharacterController& controller)
    {
        ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
        controller.GetGameObjectPtr()->AddComponentInternal(probe);
    }

    // A box whose top face rises at the angle along +x from the ground at x = 1.
    void MakeSlope(float degrees)
    {
        const float radians = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(radians), s = std::sin(radians);
        // A turn about z as a quaternion, which takes half the angle.
        const Quaternionf rotation(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
        // The centre is chosen so that the box's upper left edge, (-5, 0.5) from its centre, lands
        // at (1, 0) once rotated: x is 1 + 5c + 0.5s - 5c - 0.5s = 1, and y is 5s - 0.5c - 5s +
        // 0.5c = 0.
        MakeBlock("slope", Vector3f(1.0f + 5.0f * c + 0.5f * s, 5.0f * s - 0.5f * c, 0.0f), Vector3f(10.0f, 1.0f, 6.0f), rotation);
    }

    // Reads the Transform, not the kit controller, so the checks also cover the write-back at the
    // end of Move.
    static Vector3f PositionOf(CharacterController& controller) { return TransformOf(controller).GetPosition(); }

    // Lands on the ground, then walks along +x a tenth at a time, pressed down a little; where
    // it ends.
    static Vector3f WalkAlongX(CharacterController& controller, int moves)
    {
        // One unit down is more than the gap from a start at 1.5, so the floor stops it and the
        // walk begins grounded.
        controller.Move(Vector3f(0.0f, -1.0f, 0.0f));
        for (int i = 0; i < moves; ++i)
            controller.Move(Vector3f(0.1f, -0.05f, 0.0f));
        return PositionOf(controller);
    }
};
}

TEST_F(CharacterControllerTest, WithAStepOffsetOf0Point3ItClimbsA0Point3StepButNotA0Point5One)
{
    struct Row
    {
        const char* name;
        float stepHeight;
        bool climbs;
    };
    const Row rows[] = { { "0.3", 0.3f, true }, { "0.5", 0.5f, false } };
    for (const Row& row : rows)
    {
        MakeFloor();
        // The step runs from x = 1 to x = 5 with its top at the row's height.
        MakeBlock("step", Vector3f(3.0f, row.stepHeight * 0.5f, 0.0f), Vector3f(4.0f, row.stepHeight, 4.0f));
        CharacterController* controller = MakeController(Vector3f(0.0f, 1.5f, 0.0f));
        ASSERT_EQ(controller->GetStepOffset(), 0.3f);
        // Thirty moves of 0.1 would reach x = 3 on open ground, so passing 2 means it stands on
        // the step, and staying below 1 means the step's face held it.
        const Vector3f position = WalkAlongX(*controller, 30);
        if (row.climbs)
        {
            EXPECT_GT(position.x, 2.0f) << row.name;
            EXPECT_NEAR(position.y, kRestingHeight + row.stepHeight, 0.01f) << row.name;
        }
        else
        {
            EXPECT_LT(position.x, 1.0f) << row.name;
            EXPECT_NEAR(position.y, kRestingHeight, 0.01f) << row.name;
        }
        // A fresh scene for the next row; otherwise the second step would stand in the same place
        // as the first.
        TearDown();
        SetUp();
    }
}

TEST_F(CharacterControllerTest, UnderA45DegreeLimitItWalksUpA30DegreeSlopeAndIsStoppedByA60DegreeOne)
{
    struct Row
    {
        const char* name;
        float degrees;
        bool climbs;
    };
    const Row rows[] = { { "30 degrees", 30.0f, true }, { "60 degrees", 60.0f, false } };
    for (const Row& row : rows)
    {
        MakeFloor();
        MakeSlope(row.degrees);
        // Sixty moves of 0.1 from x = -1 would reach x = 5 unhindered, well past the slope's foot
        // at x = 1.
        const Vector3f position = WalkAlongX(*MakeController(Vector3f(-1.0f, 1.5f, 0.0f)), 60);
        if (row.climbs)
        {
            EXPECT_GT(position.x, 3.0f) << row.name;
            // At x = 3 the 30 degree face has risen 2 * tan(30) = 1.15, so a controller that
            // climbed is more than a unit above its resting height.
            EXPECT_GT(position.y, kRestingHeight + 1.0f) << row.name;
        }
        else
        {
            EXPECT_LT(position.x, 1.0f) << row.name;
            // The small allowance lets it press against the foot of the slope without counting as
            // a climb.
            EXPECT_LT(position.y, kRestingHeight + 0.1f) << row.name;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CharacterControllerTest, TheKitTakesTheLimitsCosineAndNothingForNinetyDegreesOrMore)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(controller->GetKitController(), nullptr);
    // The cosine of 45 degrees. The kit controller is fetched again for each check because
    // SetSlopeLimit replaces it.
    EXPECT_NEAR(controller->GetKitController()->getSlopeLimit(), 0.70710678f, 1e-5f);
    controller->SetSlopeLimit(90.0f);
    EXPECT_EQ(controller->GetKitController()->getSlopeLimit(), 0.0f);
    controller->SetSlopeLimit(120.0f);
    // The cosine of 120 degrees is -0.5, which must reach the kit as 0.
    EXPECT_EQ(controller->GetKitController()->getSlopeLimit(), 0.0f);
}

TEST_F(CharacterControllerTest, AVersionOneSlopeLimitOf60LoadsAs45ThroughTheTolerantReader)
{
    CharacterController* controller = Make<CharacterController>(kCharacterControllerClassID);
    controller->Reset();
    StoredControllerVersion1 stored;
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    // The tree carries the old struct's version under the component's class name, so the reader
    // sees version 1 data and the slope limit rule applies.
    const TypeTree tree = ObjectTransferTest::DescribeStored(stored, "CharacterController");
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*controller, tree, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(controller->GetSlopeLimit(), 45.0f);
}

TEST_F(CharacterControllerTest, TheStoredFormFollowsTheComponentWithSevenFieldsAtVersionTwo)
{
    CharacterController* controller = Make<CharacterController>(kCharacterControllerClassID);
    controller->Reset();
    // Three different values, so that a swapped order within the centre would show.
    controller->SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*controller);
    // The game object reference (8 bytes) and the floats in order: height, radius, slope limit,
    // step offset, skin width, minimum move distance, centre.
    ASSERT_EQ(bytes.size(), 8u + 6u * 4u + 12u);
    const float expected[] = { 2.0f, 0.3f, 45.0f, 0.3f, 0.08f, 0.0f, 1.0f, 2.0f, 3.0f };
    for (size_t i = 0; i < 9; ++i)
    {
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + 8 + 4 * i, sizeof(value));
        EXPECT_EQ(value, expected[i]) << "float " << i;
    }
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*controller).m_Version, 2);
}

TEST_F(CharacterControllerTest, MovingDownOntoAFloorGivesBelowAndANullMoveTouchingNothingGivesNoFlags)
{
    MakeFloor();
    CharacterController* controller = MakeController(Vector3f(0.0f, 3.0f, 0.0f));
    // Five down from 3 runs into the floor. Equality, not a bit test, shows that a straight
    // landing sets no side flag.
    EXPECT_EQ(controller->Move(Vector3f(0.0f, -5.0f, 0.0f)), CharacterController::kCollisionBelow);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(PositionOf(*controller).y, kRestingHeight, 0.01f);
    // Lifts it clear of the floor, so that the zero move has nothing within reach.
    TransformOf(*controller).SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(controller->Move(Vector3f(0.0f, 0.0f, 0.0f)), 0);
    EXPECT_FALSE(controller->IsGrounded());
    // Something above and at the side.
    MakeBlock("ceiling", Vector3f(0.0f, 12.0f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f));
    // The ceiling's underside is at 11.5 and the capsule's top at 11, so a rise of 2 is cut short.
    EXPECT_EQ(controller->Move(Vector3f(0.0f, 2.0f, 0.0f)), CharacterController::kCollisionAbove);
    MakeBlock("wall", Vector3f(2.0f, 10.0f, 0.0f), Vector3f(1.0f, 20.0f, 4.0f));
    // Only the side bit is tested, because the ceiling is still just overhead and may add its own
    // flag.
    EXPECT_EQ(controller->Move(Vector3f(2.0f, 0.0f, 0.0f)) & CharacterController::kCollisionSides, CharacterController::kCollisionSides);
}

TEST_F(CharacterControllerTest, AFreeMoveOfOneUnitInAFrameOf0Point02GivesAVelocityOf50AndABlockedOneLess)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 10.0f, 0.0f));
    ASSERT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    controller->Move(Vector3f(0.0f, 0.0f, 1.0f));
    // One unit over 0.02 seconds is 50 units per second.
    EXPECT_LT(Magnitude(controller->GetVelocity() - Vector3f(0.0f, 0.0f, 50.0f)), 1e-2f);
    // The near face is at z = 1.8. From z = 1, with radius 0.5 and skin 0.08, the controller has
    // about 0.22 left to go, so the velocity drops to about 11 but not to zero.
    MakeBlock("wall", Vector3f(0.0f, 10.0f, 2.3f), Vector3f(4.0f, 20.0f, 1.0f));
    controller->Move(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_LT(controller->GetVelocity().z, 50.0f);
    EXPECT_GT(controller->GetVelocity().z, 0.0f);
    // No time passed (here: no clock at all): no velocity rather than an infinite one.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    controller->Move(Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(controller->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    // Puts the clock back for the rest of the fixture, which still holds it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
}

TEST_F(CharacterControllerTest, SimpleMoveWalksAlongTheGroundSpeedAndKeepsItInTheAir)
{
    MakeFloor();
    CharacterController* controller = MakeController(Vector3f(0.0f, 3.0f, 0.0f));
    // SimpleMove takes a new ground speed only after a move that landed, so the test lands first.
    controller->Move(Vector3f(0.0f, -5.0f, 0.0f));
    const Vector3f start = PositionOf(*controller);
    EXPECT_TRUE(controller->SimpleMove(Vector3f(3.0f, 100.0f, 0.0f)));
    Vector3f now = PositionOf(*controller);
    // A speed of 3 for one step of 0.02 is 0.06 along x.
    EXPECT_NEAR(now.x - start.x, 3.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(now.y, start.y, 1e-3f) << "the speed's y plays no part";
    EXPECT_NEAR(now.z, start.z, 1e-5f);
    // Lifted into the air: the step there still starts grounded and remembers (3, 0); after it
    // the new speed along z is not used.
    TransformOf(*controller).SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    EXPECT_FALSE(controller->SimpleMove(Vector3f(3.0f, 0.0f, 0.0f)));
    const Vector3f airborne = PositionOf(*controller);
    EXPECT_FALSE(controller->SimpleMove(Vector3f(0.0f, 0.0f, 5.0f)));
    now = PositionOf(*controller);
    EXPECT_NEAR(now.x - airborne.x, 3.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(now.z, airborne.z, 1e-5f);
    EXPECT_LT(now.y, airborne.y) << "falling";
    EXPECT_LT(controller->GetVerticalSpeed(), 0.0f) << "a move that writes the Transform keeps the fall speed";
    // Moving the Transform teleports the kit controller and ends the fall.
    TransformOf(*controller).SetPosition(Vector3f(5.0f, 30.0f, 5.0f));
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0f);
    const NxExtendedVec3 kitPosition = controller->GetKitController()->getPosition();
    EXPECT_NEAR(kitPosition.y, 30.0, 1e-5);
    EXPECT_NEAR(kitPosition.x, 5.0, 1e-5);
}

TEST_F(CharacterControllerTest, RotatingTheGameObjectDoesNotTiltTheCapsule)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 0.0f, 0.0f));
    // A quarter turn about z, which would lay the capsule along x if it followed the Transform.
    TransformOf(*controller).SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    const AABB bounds = controller->GetBounds();
    // Height 2 and radius 0.5 leave a cylinder of 1, and 1 * 0.5 + 0.5 = 1. A tilted capsule would
    // have these two extents the other way round.
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.5f, 1e-5f);
    const NxShape* shape = controller->GetShape();
    ASSERT_NE(shape, nullptr);
    const NxBounds3 kitBounds = shape->getWorldBounds();
    EXPECT_GT(kitBounds.max.y - kitBounds.min.y, kitBounds.max.x - kitBounds.min.x) << "the kit's capsule stands along y";
}

TEST_F(CharacterControllerTest, SizesCarryTheScaleAndKeepTheirMinimums)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 0.0f, 0.0f));
    // The larger sideways scale is the negative one, so the radius must come from its size without
    // the sign: 4 * 0.5 = 2.
    TransformOf(*controller).SetLocalScale(Vector3f(2.0f, 3.0f, -4.0f));
    // Added as a script adds it to an object without a mesh: radius 0.5, height 2.
    const Vector2f scaled = controller->GetGlobalExtents();
    EXPECT_FLOAT_EQ(scaled.x, 2.0f);
    // The scaled full height, 3 * 2, less the two caps of radius 2.
    EXPECT_FLOAT_EQ(scaled.y, 6.0f - 4.0f);
    EXPECT_FLOAT_EQ(controller->GetKitController()->getRadius(), 2.0f);
    TransformOf(*controller).SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    // A zero scale would give the kit an empty capsule; both sizes stop at their minimum instead.
    EXPECT_EQ(controller->GetGlobalExtents(), Vector2f(0.00001f, 0.00001f));
    TransformOf(*controller).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    controller->SetRadius(2.0f);
    // 2 - 2 * 2 is negative, so the cylinder falls back to its minimum and the capsule is
    // practically a sphere.
    EXPECT_FLOAT_EQ(controller->GetGlobalExtents().y, 0.00001f) << "a height below twice the radius";
}

TEST_F(CharacterControllerTest, HitsAreRecordedOnlyWhenAComponentListens)
{
    MakeBlock("wall", Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 10.0f, 10.0f));
    CharacterController* controller = MakeController(Vector3f(0.0f, 0.0f, 0.0f));
    NxU32 flags = 0;
    // Moves the kit controller directly, because the component's Move would take the records
    // before the test could look at them.
    controller->GetKitController()->move(Vector3f(2.0f, 0.0f, 0.0f), 0xFFFFFFFFu, 0.0f, flags);
    EXPECT_NE(flags, 0u);
    EXPECT_TRUE(CharacterController::GetRecordedHits().empty());
    AddListener(*controller);
    // The first move left it against the wall; going back gives the second one the same run.
    TransformOf(*controller).SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    controller->GetKitController()->move(Vector3f(2.0f, 0.0f, 0.0f), 0xFFFFFFFFu, 0.0f, flags);
    ASSERT_EQ(CharacterController::GetRecordedHits().size(), 1u);
    const RecordedControllerColliderHit& hit = CharacterController::GetRecordedHits()[0];
    // The contact lies on the wall's near face, 2 - 0.5 = 1.5, and the normal points back at the
    // controller.
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.moveDirection, Vector3f(1.0f, 0.0f, 0.0f));
    // A move takes the records with it, the one left by the kit's move among them.
    TransformOf(*controller).SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    controller->Move(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(CharacterController::GetRecordedHits().empty());
    // One call for the record the kit's move left behind and one for the hit of Move itself.
    EXPECT_EQ(gHitCalls, 2);
}

TEST_F(CharacterControllerTest, AMoveInsideAHitHandlerSendsItsOwnHitsAndDisablingTheControllerEndsTheDispatch)
{
    MakeFloor();
    MakeBlock("wall", Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 10.0f, 10.0f));
    CharacterController* controller = MakeController(Vector3f(0.0f, 1.2f, 0.0f));
    controller->Move(Vector3f(0.0f, -1.0f, 0.0f));
    // Added after the landing, so the landing's floor hit is not counted.
    AddListener(*controller);
    // Into the wall and down onto the floor: two shapes, two hits. The first hit's handler
    // moves down again, which hits the floor: its own dispatch comes between the two.
    std::vector<int> order;
    int depth = 0;
    gOnHit = [&](int call) {
        // Depth is 0 in the outer dispatch and 1 inside the nested move, so the list shows whose
        // hit came when.
        order.push_back(depth);
        // The nested move's own hit arrives as call 1. Without this test each hit would start
        // another move and the calls would not end.
        if (call == 0)
        {
            ++depth;
            controller->Move(Vector3f(0.0f, -0.5f, 0.0f));
            --depth;
        }
    };
    controller->Move(Vector3f(2.0f, -0.1f, 0.0f));
    // The outer move's second hit still arrives, last, because the outer dispatch works on its own
    // list.
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 0 }));

    // Back at the start, away from the wall and a little above rest, so the same move again
    // touches both shapes.
    TransformOf(*controller).SetPosition(Vector3f(0.0f, kRestingHeight + 0.01f, 0.0f));
    gHitCalls = 0;
    // Disabling releases the kit controller during the dispatch, which the loop notices after the
    // first message.
    gOnHit = [&](int) { controller->SetEnabled(false); };
    controller->Move(Vector3f(2.0f, -0.1f, 0.0f));
    EXPECT_EQ(gHitCalls, 1) << "the second hit is not sent";
    EXPECT_EQ(controller->GetKitController(), nullptr);
}

TEST_F(CharacterControllerTest, RootMotionOnADisabledControllerMovesNothingAndLeavesItUnapplied)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 5.0f, 0.0f));
    RootMotionData rootMotion;
    rootMotion.deltaPosition = Vector3f(1.0f, 0.0f, 0.0f);
    rootMotion.gravityWeight = 1.0f;
    MessageData data = MessageData::Pointer(kMessageParamRootMotion, &rootMotion);
    // Sent as a message rather than called, so the handler registered for the class is tested too.
    controller->GetGameObjectPtr()->SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(rootMotion.didApply);
    EXPECT_NEAR(PositionOf(*controller).x, 1.0f, 1e-4f);
    EXPECT_LT(PositionOf(*controller).y, 5.0f) << "gravity weight 1: falling";

    controller->SetEnabled(false);
    RootMotionData later;
    later.deltaPosition = Vector3f(1.0f, 0.0f, 0.0f);
    // Called directly, so it is the method's own enabled check that refuses the motion.
    controller->ApplyRootMotionBuiltin(later);
    EXPECT_FALSE(later.didApply);
    EXPECT_NEAR(PositionOf(*controller).x, 1.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, AControllerCannotBeATrigger)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 0.0f, 0.0f));
    TestLogCapture log;
    controller->SetIsTrigger(true);
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1);
    EXPECT_FALSE(controller->GetIsTrigger());
    controller->SetIsTrigger(false);
    // Still one: asking for no trigger is not an error.
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1);
}

TEST_F(CharacterControllerTest, RaysFindTheControllerAndBodiesCollideWithIt)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 1.0f, 0.0f));
    RaycastHit hit;
    ASSERT_TRUE(m_Physics->Raycast(Ray(Vector3f(-5.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), 10.0f, hit, -1));
    // The ray finds the kit's shape, and the shape's userData leads back to the component.
    EXPECT_EQ(hit.collider, controller);
    Rigidbody* falling = MakeBody("falling", Vector3f(0.0f, 4.0f, 0.0f));
    AddCollider<BoxCollider>(TransformOf(*falling), kBoxColliderClassID);
    Step(100);
    // The capsule's top is at y = 2, so a body whose centre stays above that was stopped by it.
    EXPECT_GT(falling->GetPosition().y, 2.0f) << "resting on the controller's capsule";
    controller->SetDetectCollisions(false);
    Step(100);
    // There is no floor in this scene, so a body that passes through the capsule keeps falling
    // below 0.
    EXPECT_LT(falling->GetPosition().y, 0.0f) << "through it once it detects no collisions";
}
