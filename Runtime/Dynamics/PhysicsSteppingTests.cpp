// Tests of the physics manager's work in the frame: the fixed step's parent-first write-back,
// the depth lists, interpolation and extrapolation between steps, teleports, sleeping bodies,
// the velocity-change message, the zero-length refresh and the player loop's slots.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Profiler/ProfilerStats.h"

namespace
{
// Handlers are registered as plain functions with no test object to write to, so what they hear is
// kept here at namespace scope and read back by the test bodies.
std::vector<Vector3f> gVelocityMessages;
std::vector<int> gTransformChanges;
// What a test's listener does when it hears a velocity change, in the middle of the write-back.
std::function<void()> gOnVelocityChange;

// Reached through the handler table for each ProbeComponent on a game object that wants the
// message. The vector is copied out of the message, so the tests can compare it after the step has
// ended.
void RecordVelocityChange(void*, int, MessageData& data)
{
    gVelocityMessages.push_back(*data.GetPointer<Vector3f>());
    // The velocity is recorded first, so a test's callback already finds it in the list. Most
    // tests set no callback, and calling an empty std::function would throw.
    if (gOnVelocityChange)
        gOnVelocityChange();
}

void RecordTransformChange(void*, int, MessageData& data)
{
    // Here the payload is a plain integer, a mask of kChanged bits, not a pointer as in the
    // velocity message.
    gTransformChanges.push_back((int)data.data);
}

class PhysicsStepping : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        gVelocityMessages.clear();
        gTransformChanges.clear();
        // The callback may hold references to a finished test's locals, so it must be gone before
        // the fixture or a new test can cause a velocity message.
        gOnVelocityChange = nullptr;
        PhysicsFixture::SetUp();
    }

    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidVelocityChange, &RecordVelocityChange, kMessageParamVector3);
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kTransformChanged, &RecordTransformChange, kMessageParamInt);
    }

    // Frames of a quarter fixed step: the first frame runs the step at time 0, the frame after a
    // step sits a quarter of the way to the next.
    void RunFrameOfAQuarterStep()
    {
        // The capture framerate is a whole number, so the frame is an exact quarter step only if 4
        // / kFixedStep is whole. With a fixed step of 0.02, for example, it is 200 frames a
        // second, or 0.005 a frame.
        m_Time->SetCaptureFramerate((int)std::lround(4.0 / kFixedStep));
        m_Time->Update();
        bool first = true;
        // Runs once for each fixed step that is due, which is no times at all in most quarter
        // frames. Update below still runs then, and moves the shown pose further between the last
        // two simulated ones.
        while (m_Time->StepFixedTime())
        {
            // Only the first step of a frame can find an interpolated pose in the Transforms. It
            // is replaced by the simulated one before stepping; no interpolation runs between the
            // steps of one frame, so once is enough.
            if (first)
                m_Physics->ResetInterpolatedTransformPosition();
            first = false;
            m_Physics->FixedUpdate();
        }
        m_Physics->Update();
    }

    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
};
}

TEST_F(PhysicsStepping, NestedBodiesEachHoldTheirOwnSimulatedPoseAfterAStep)
{
    // Positions passed to MakeBody are in world space, also for a body with a parent.
    Rigidbody* root = MakeBody("root", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* child = MakeBody("child", Vector3f(2.0f, 10.0f, 0.0f), &TransformOf(*root));
    Rigidbody* grandchild = MakeBody("grandchild", Vector3f(4.0f, 10.0f, 0.0f), &TransformOf(*child));
    // Each body moves along a different axis, so a child that was carried along by its parent's
    // write-back, and not put back on its own pose, would be off by far more than the tolerance.
    root->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    child->SetVelocity(Vector3f(0.0f, 0.0f, 3.0f));
    grandchild->SetVelocity(Vector3f(0.0f, 5.0f, 0.0f));
    // The lists are indexed by depth in the hierarchy, counted from 0 at the root, which puts the
    // grandchild in list 2.
    EXPECT_EQ(m_Physics->GetSortedBodies(2).begin()->GetData(), grandchild);
    Step(3);
    for (Rigidbody* body : { root, child, grandchild })
        ExpectNear(TransformOf(*body).GetPosition(), body->GetPosition(), 1e-4f, TransformOf(*body).GetName());
    EXPECT_GT(TransformOf(*grandchild).GetPosition().y, 10.0f) << "its own upward motion, not its parents' fall";
}

TEST_F(PhysicsStepping, ABodyDeeperThanTheListsIsReportedOnceAndSortedWithTheDeepest)
{
    Transform* parent = nullptr;
    // The links sit at depths 0 to 69, so the body added to the last one is deeper than list 63
    // and has to share it.
    for (int depth = 0; depth < 70; ++depth)
        parent = MakeTransform("link", Vector3f(0.0f, 0.0f, 0.0f), parent);
    // Attached and woken once: a script's add wakes twice and so reports twice.
    TestLogCapture log;
    Rigidbody* deep = AddReset<Rigidbody>(*parent, kRigidbodyClassID);
    EXPECT_EQ(log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 1);
    // An assertion, because the next line dereferences begin(), which is not allowed on an empty
    // list.
    ASSERT_FALSE(m_Physics->GetSortedBodies(63).empty());
    EXPECT_EQ(m_Physics->GetSortedBodies(63).begin()->GetData(), deep);
    deep->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    Step();
    ExpectNear(parent->GetPosition(), deep->GetPosition(), 1e-4f, "written back");
}

TEST_F(PhysicsStepping, InterpolationAtAQuarterStepIsThreeQuartersPreviousAndAQuarterCurrent)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetInterpolation(kInterpolate);
    body->SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    RunFrameOfAQuarterStep();
    // The step just run starts the interpolation from the pose before it.
    const Vector3f previous = Vector3f(0.0f, 10.0f, 0.0f);
    const Vector3f current = body->GetPosition();
    // Without movement the previous and current poses would be equal, and any blend of them would
    // pass.
    ASSERT_GT(current.x, 0.0f);
    // With a fixed step of 0.02 the body reaches x = 0.04 and is shown at 0.04 * 0.25 = 0.01.
    ExpectNear(TransformOf(*body).GetPosition(), previous * 0.75f + current * 0.25f, 1e-4f, "a quarter of the way");
}

TEST_F(PhysicsStepping, ExtrapolationWithoutAngularVelocityKeepsTheRotationAndStillMoves)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    // Half-angle sine and cosine of 22.5 degrees: a turn of 45 degrees about y. A rotation other
    // than identity makes a lost or reset rotation visible.
    const Quaternionf turned = Normalize(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    TransformOf(*body).SetRotation(turned);
    body->SetInterpolation(kExtrapolate);
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    // Tiny but not zero: extrapolation has to cope with a rotation axis of almost no length. A NaN
    // in the result would fail the comparison at the end.
    body->SetAngularVelocity(Vector3f(0.0f, 5e-6f, 0.0f));
    RunFrameOfAQuarterStep();
    const Vector3f simulated = body->GetPosition();
    // Extrapolation starts from the newest simulated pose and runs ahead of it. With a fixed step
    // of 0.02 that is 4 * 0.005 = 0.02 beyond the body along x.
    ExpectNear(TransformOf(*body).GetPosition(), simulated + Vector3f(4.0f, 0.0f, 0.0f) * (0.25f * kFixedStep), 1e-4f, "ahead by the elapsed time");
    const Quaternionf shown = TransformOf(*body).GetRotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(Dot(shown, body->GetRotation())), 1.0f, 1e-6f);
}

TEST_F(PhysicsStepping, ATeleportedBodyShowsItsNewPoseAtOnceAndInterpolatesAfterTheNextStep)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetInterpolation(kInterpolate);
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    RunFrameOfAQuarterStep();
    body->SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    TransformOf(*body).SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    // No time passes and no step runs before this update, so a blend still using the pose from
    // before the teleport would show at once.
    m_Physics->Update();
    ExpectNear(TransformOf(*body).GetPosition(), Vector3f(50.0f, 0.0f, 0.0f), 1e-5f, "at once, not blended from the old pose");
    // Three more quarter frames reach the next step; the frame after it interpolates again.
    for (int frame = 0; frame < 4; ++frame)
        RunFrameOfAQuarterStep();
    const Vector3f current = body->GetPosition();
    // Gravity is off and the speed is 1 along x, so the pose one step earlier lies exactly
    // kFixedStep behind.
    const Vector3f previous = current - Vector3f(kFixedStep, 0.0f, 0.0f);
    ExpectNear(TransformOf(*body).GetPosition(), previous * 0.75f + current * 0.25f, 1e-3f, "interpolating again");
}

TEST_F(PhysicsStepping, ASleepingBodyIsWrittenByNeitherTheStepNorTheInterpolation)
{
    Rigidbody* body = MakeBody("sleeper", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetInterpolation(kInterpolate);
    body->Sleep();
    // The actor is somewhere else than the Transform says, and asleep there.
    body->GetActor()->setGlobalPosition(Vector3f(7.0f, 7.0f, 7.0f));
    // Between them, these calls go through each path that could write the Transform: a frame with
    // a step and interpolation, a bare step, a bare update and the reset.
    RunFrameOfAQuarterStep();
    Step();
    m_Physics->Update();
    m_Physics->ResetInterpolatedTransformPosition();
    EXPECT_TRUE(body->IsSleeping());
    // Compared exactly, since a Transform nobody wrote keeps its very value. A write from any path
    // would bring in the 7s.
    EXPECT_EQ(TransformOf(*body).GetPosition(), Vector3f(0.0f, 10.0f, 0.0f));
}

TEST_F(PhysicsStepping, AGameObjectThatWantsVelocityChangesHearsTheBodysVelocity)
{
    Rigidbody* body = MakeBody("obstacle", Vector3f(0.0f, 10.0f, 0.0f));
    Korva::GameObject& gameObject = *body->GetGameObjectPtr();
    ProbeComponent* listener = static_cast<ProbeComponent*>(AddNew(gameObject, ProbeComponent::kTestClassID));
    Step();
    EXPECT_TRUE(gVelocityMessages.empty()) << "not wanted yet";
    listener->wantedMessages = Korva::kSupportsVelocityChanged;
    // Changing the listener's field is not enough: the game object's combined set of wanted
    // messages is marked dirty and recalculated before the next step relies on it.
    gameObject.SetSupportedMessagesDirty();
    gameObject.GetSupportedMessagesRecalculate();
    Step();
    ASSERT_EQ(gVelocityMessages.size(), 1u);
    EXPECT_EQ(gVelocityMessages[0], body->GetVelocity());
    // Falling already, so the message carries the velocity that came out of the step.
    EXPECT_LT(gVelocityMessages[0].y, 0.0f);
}

// A body alone on its game object is written without walking the change message's receivers;
// one beside another listener, or with a child, still sends it.
TEST_F(PhysicsStepping, TheWriteBackTellsTheOtherListenersOfTheTransformAndMarksEveryTransformChanged)
{
    Rigidbody* alone = MakeBody("alone", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* heard = MakeBody("heard", Vector3f(5.0f, 10.0f, 0.0f));
    Rigidbody* parent = MakeBody("parent", Vector3f(10.0f, 10.0f, 0.0f));
    Transform* child = MakeTransform("child", Vector3f(10.0f, 12.0f, 0.0f), &TransformOf(*parent));
    AddNew(*heard->GetGameObjectPtr(), ProbeComponent::kTestClassID);
    AddNew(*child->GetGameObjectPtr(), ProbeComponent::kTestClassID);
    Step();
    // The flags and the recorded masks are cleared after a first step, so what is checked below
    // comes from the second step alone.
    for (Rigidbody* body : { alone, heard, parent })
        TransformOf(*body).SetHasChanged(false);
    child->SetHasChanged(false);
    gTransformChanges.clear();
    Step();
    ASSERT_EQ(gTransformChanges.size(), 2u) << "the listener beside a body and the one on a body's child";
    // Both bits must be set, though the bodies only fall and do not turn; further bits in the mask
    // are allowed.
    for (int mask : gTransformChanges)
        EXPECT_EQ(mask & (kChangedPosition | kChangedRotation), kChangedPosition | kChangedRotation);
    for (Rigidbody* body : { alone, heard, parent })
    {
        EXPECT_TRUE(TransformOf(*body).GetHasChanged()) << TransformOf(*body).GetName();
        ExpectNear(TransformOf(*body).GetPosition(), body->GetPosition(), 1e-5f, TransformOf(*body).GetName());
    }
    EXPECT_TRUE(child->GetHasChanged());
    // The child has no body of its own. It keeps its starting offset, 12 - 10 = 2 up, purely by
    // hanging under the parent that was written.
    ExpectNear(child->GetPosition(), parent->GetPosition() + Vector3f(0.0f, 2.0f, 0.0f), 1e-4f, "the child follows its parent");
}

TEST_F(PhysicsStepping, BodiesTakenOutOrAddedByAHandlerDuringTheWriteBackLeaveTheOthersWrittenInListOrder)
{
    Rigidbody* first = MakeBody("first", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* second = MakeBody("second", Vector3f(5.0f, 10.0f, 0.0f));
    Rigidbody* third = MakeBody("third", Vector3f(10.0f, 10.0f, 0.0f));
    Korva::GameObject& heard = *first->GetGameObjectPtr();
    WantMessages(heard, *static_cast<ProbeComponent*>(AddNew(heard, ProbeComponent::kTestClassID)), Korva::kSupportsVelocityChanged);
    Step();
    // Written after the first body: the second goes inactive before its turn, a new one joins
    // the end of the list and is written in the same pass.
    const Vector3f secondBefore = TransformOf(*second).GetPosition();
    Rigidbody* added = nullptr;
    // Runs inside the write-back, right after the first body's message. The first body is the only
    // one with a listener, and the check on added limits the changes to a single pass, as later
    // steps send the message again.
    gOnVelocityChange = [&] {
        if (added != nullptr)
            return;
        second->GetGameObjectPtr()->SetSelfActive(false);
        added = MakeBody("added", Vector3f(15.0f, 10.0f, 0.0f));
        // Cleared here so that only a write later in this same pass can set the flag again.
        TransformOf(*added).SetHasChanged(false);
    };
    Step();
    // Dropped before the assertion, which may leave the test early while the callback still refers
    // to its locals.
    gOnVelocityChange = nullptr;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(TransformOf(*second).GetPosition(), secondBefore) << "taken out before its turn";
    ExpectNear(TransformOf(*third).GetPosition(), third->GetPosition(), 1e-5f, "third");
    EXPECT_LT(TransformOf(*third).GetPosition().y, 10.0f);
    EXPECT_TRUE(TransformOf(*added).GetHasChanged()) << "the body added is written in the same pass";
    // The next steps go by the lists as they are now.
    Step();
    // Still the value from before it was deactivated: the body stays out of later passes too, not
    // just the one it was removed in.
    EXPECT_EQ(TransformOf(*second).GetPosition(), secondBefore);
    ExpectNear(TransformOf(*added).GetPosition(), added->GetPosition(), 1e-5f, "added");
    EXPECT_LT(TransformOf(*added).GetPosition().y, 10.0f);
}

TEST_F(PhysicsStepping, WhileTimeStandsStillTheRefreshFindsContactsWithoutMovingBodies)
{
    MakeGround();
    // Placed close enough to the ground for a contact to exist from the start, so finding one
    // needs no movement.
    Rigidbody* body = MakeBody("dropped", Vector3f(0.0f, 0.4f, 0.0f));
    AddBox(*body->GetActor(), Vector3f(0.5f, 0.5f, 0.5f));
    PhysicsStats stats = {};
    m_Physics->GetPerformanceStats(stats);
    EXPECT_EQ(stats.numberOfContacts, 0);
    m_Time->SetTimeScale(0.0f);
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused();
    m_Physics->GetPerformanceStats(stats);
    EXPECT_EQ(stats.numberOfContacts, 1);
    // Exact equality: neither gravity nor the contact with the ground may shift the body during
    // the refresh.
    EXPECT_EQ(body->GetPosition(), Vector3f(0.0f, 0.4f, 0.0f));
}

TEST_F(PhysicsStepping, TheStepThroughItsSlotMovesBodiesByTheFixedStep)
{
    Rigidbody* body = MakeBody("falling", Vector3f(0.0f, 10.0f, 0.0f));
    gPlayerLoopCallbacks.PhysicsFixedUpdate();
    // One step from rest. With a fixed step of 0.02 the velocity is -0.1962.
    EXPECT_NEAR(body->GetVelocity().y, -9.81f * kFixedStep, 1e-5f);
    // The position moves by the velocity already updated in this step, hence the full g * step *
    // step and not half of it: 0.003924 for a step of 0.02.
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 10.0f - 9.81f * kFixedStep * kFixedStep, 1e-5f);
}

TEST_F(PhysicsStepping, ResettingInterpolatedTransformsShowsTheSimulatedPoseWithoutMessages)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetInterpolation(kInterpolate);
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    RunFrameOfAQuarterStep();
    // Makes sure the shown pose really lags behind the simulated one; otherwise the reset would
    // have nothing to do and the check after it would prove nothing.
    ASSERT_NE(TransformOf(*body).GetPosition().x, body->GetPosition().x);
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition();
    ExpectNear(TransformOf(*body).GetPosition(), body->GetPosition(), 1e-5f, "the simulated pose");
}

TEST_F(PhysicsStepping, TheClothFrameTimeIsSmoothedAndARatioOfOneStandsForNoFrameYet)
{
    EXPECT_FLOAT_EQ(m_Physics->GetClothTimeRatio(), 1.0f);
    m_Time->SetCaptureFramerate(100);
    m_Time->Update();
    m_Physics->SkinnedClothUpdate();
    const float first = m_Physics->GetSmoothedClothDeltaTime();
    // The first frame has no earlier value to blend with, so its delta is taken whole.
    EXPECT_FLOAT_EQ(first, m_Time->GetDeltaTime());
    m_Time->SetCaptureFramerate(50);
    m_Time->Update();
    m_Physics->SkinnedClothUpdate();
    // A new frame weighs only one hundredth. Going from 0.01 to 0.02 gives 0.02 * 0.01 + 0.01 *
    // 0.99 = 0.0101, so one slow frame hardly changes the cloth's time.
    EXPECT_FLOAT_EQ(m_Physics->GetSmoothedClothDeltaTime(), m_Time->GetDeltaTime() * 0.01f + first * 0.99f);
    EXPECT_FLOAT_EQ(m_Physics->GetClothTimeRatio(), kFixedStep / m_Physics->GetSmoothedClothDeltaTime());
}
