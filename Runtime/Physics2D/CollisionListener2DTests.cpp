// Tests of 2D contact reporting, recorded by a probe component on each game object: enter, stay
// and exit of touching boxes and of triggers, contacts that end and begin between reports,
// colliders disabled, rebuilt, turned into triggers or left by their rigid body while touching,
// normals and velocities from each side, handlers that destroy or deactivate during the report,
// the layer matrix, and a stack of boxes coming to rest.
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// One message as a probe received it.
struct Delivery2D
{
    std::string receiver;
    std::string message;
    // A trigger message's collider, by its game object's name.
    std::string argument;
    // A collision message's record as it was while this side had it.
    Collision2D record {};
    bool hasRecord = false;

    // A trigger gives "box OnTriggerEnter2D zone"; a collision has no argument and gives "box
    // OnCollisionEnter2D".
    std::string Text() const { return receiver + " " + message + (argument.empty() ? "" : " " + argument); }
};

// Message handlers are registered as plain functions and can't capture a test's state, so the
// deliveries and the hook live at file level.
std::vector<Delivery2D> gDeliveries2D;
std::function<void(const Delivery2D&)> gOnDelivery2D;

const MessageIdentifier* const kReportMessages2D[] = { &kCollisionEnter2D, &kCollisionStay2D, &kCollisionExit2D, &kTriggerEnter2D, &kTriggerStay2D, &kTriggerExit2D };

// Turns one message into a Delivery2D, stores it, and then lets the running test's hook react
// while the listener is still in its report.
void RecordDelivery2D(void* receiver, int messageID, MessageData& data)
{
    ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
    Delivery2D delivery;
    delivery.receiver = probe.GetGameObjectPtr()->GetName();
    // The message arrives as a number; the table used for registering the handlers leads back to
    // its name.
    for (const MessageIdentifier* message : kReportMessages2D)
        if (message->messageID == messageID)
            delivery.message = message->messageName;
    if (data.type == kCollider2DClassID)
        delivery.argument = data.GetPointer<Collider2D>()->GetGameObjectPtr()->GetName();
    else if (data.type == kMessageParamCollision2D)
    {
        // Copied, not pointed to: the listener flips swapped between the two sides and erases the
        // record after an exit.
        delivery.record = *data.GetPointer<Collision2D>();
        delivery.hasRecord = true;
    }
    // Stored before the hook runs, so the delivery counts whatever the hook does. The hook gets a
    // reference into the vector and must not cause further deliveries while it uses it.
    gDeliveries2D.push_back(delivery);
    if (gOnDelivery2D)
        gOnDelivery2D(gDeliveries2D.back());
}

class CollisionListener2DTest : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        gDeliveries2D.clear();
        gOnDelivery2D = nullptr;
        Physics2DFixture::SetUp();
        // Without gravity bodies stay where a test puts them, so a contact begins or ends only
        // when the test makes it so.
        m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    }

    void TearDown() override
    {
        // The hook may refer to locals of a test body that has returned, so it goes before the
        // fixture is taken down.
        gOnDelivery2D = nullptr;
        Physics2DFixture::TearDown();
        gDeliveries2D.clear();
    }

    void RegisterHandlers() override
    {
        // One function serves all six messages, each registered with its own parameter type, which
        // the function later reads back from data.type.
        for (const MessageIdentifier* message : kReportMessages2D)
            Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, *message, &RecordDelivery2D, message->parameterType);
    }

    template<class T>
    T* Listen(T* collider)
    {
        // The probe goes on the collider's own game object, since that is where the listener sends
        // the messages. Returning the collider lets the call wrap its creation.
        AddNew(*collider->GetGameObjectPtr(), ProbeComponent::kTestClassID);
        return collider;
    }

    // A box on a rigid body, held still by zero gravity.
    BoxCollider2D* MakeBodyBox(const char* name, const Vector3f& position)
    {
        Rigidbody2D* body = MakeBody(name, position);
        return Listen(AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID));
    }

    BoxCollider2D* MakeStaticBox(const char* name, const Vector3f& position) { return Listen(MakeBox(name, position)); }

    // The deliveries of one step, sorted, so that the order of different pairs does not matter.
    std::vector<std::string> StepTexts()
    {
        // Clearing first makes the deliveries those of this step alone. Only the returned texts
        // are sorted; gDeliveries2D keeps the order of arrival for tests that check which side
        // came first.
        gDeliveries2D.clear();
        Step();
        std::vector<std::string> texts;
        for (const Delivery2D& delivery : gDeliveries2D)
            texts.push_back(delivery.Text());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    typedef std::vector<std::string> Texts;
};
}

TEST_F(CollisionListener2DTest, TwoBoxesTouchingForThreeStepsReportEnterStayStayThenExitAndTheRecordGoes)
{
    // The centres will be 1.01 apart and the half heights are 0.5 each, which leaves a gap of
    // 0.01. Box2D gives each polygon a skin of 0.01, so shapes up to 0.02 apart count as touching.
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    // Within Box2D's polygon skin of the floor: touching, and nothing pushes them apart.
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));

    // The extra parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" }));
    ASSERT_EQ(gDeliveries2D.size(), 2u);
    // The first collider of the pair receives first, with the record swapped.
    const Collision2D& record = gDeliveries2D[0].record;
    // The test doesn't assume which box Box2D puts first; it reads that from the record.
    EXPECT_EQ(gDeliveries2D[0].receiver, record.collider->GetGameObjectPtr()->GetName());
    EXPECT_TRUE(gDeliveries2D[0].record.swapped);
    EXPECT_FALSE(gDeliveries2D[1].record.swapped);
    EXPECT_EQ(record.contactCount, 1);
    EXPECT_EQ(record.pointCount, 2) << "an edge resting on an edge";
    EXPECT_FALSE(record.trigger);

    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));
    // The contact ends inside the next step, so its exit goes out in the report of that same step.
    TransformOf(*box).SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionExit2D", "floor OnCollisionExit2D" }));
    // Reporting the exit erased the record, which is why the step after it is silent.
    EXPECT_EQ(GetCollisionListener2D().FindPair(floor, box), nullptr);
    EXPECT_TRUE(StepTexts().empty());
}

TEST_F(CollisionListener2DTest, ATriggerReportsToBothGameObjectsWithTheOtherColliderAndNoPoints)
{
    BoxCollider2D* zone = MakeStaticBox("zone", Vector3f(0.0f, 0.0f, 0.0f));
    zone->SetIsTrigger(true);
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.3f, 0.0f, 0.0f));

    EXPECT_EQ(StepTexts(), (Texts { "box OnTriggerEnter2D zone", "zone OnTriggerEnter2D box" }));
    const Collision2D* record = GetCollisionListener2D().FindPair(zone, box);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->trigger);
    // Sensors get no pre-solve, so the points are never filled in although the boxes overlap
    // deeply.
    EXPECT_EQ(record->pointCount, 0);
    EXPECT_EQ(StepTexts(), (Texts { "box OnTriggerStay2D zone", "zone OnTriggerStay2D box" }));
    // Two solid boxes with centres 0.3 apart would be pushed away from each other; a trigger
    // leaves the body in place.
    EXPECT_NEAR(box->GetRigidbody()->GetBody()->GetPosition().x, 0.3f, 1e-6f) << "no collision response";
    // At 3.0 apart the half widths of 0.5 each are far from meeting.
    TransformOf(*box).SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(StepTexts(), (Texts { "box OnTriggerExit2D zone", "zone OnTriggerExit2D box" }));
    EXPECT_EQ(GetCollisionListener2D().FindPair(zone, box), nullptr);
}

TEST_F(CollisionListener2DTest, AContactThatEndsAndBeginsAgainBeforeTheReportReportsStay)
{
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    StepTexts();
    // Box2D's own end and begin of the pair's one contact, as a step may make them.
    b2Contact* contact = GetPhysics2DWorld()->GetContactList();
    ASSERT_NE(contact, nullptr);
    CollisionListener2D& listener = GetCollisionListener2D();
    // Called straight on the listener, so Box2D still regards the contact as touching. The count
    // goes from 1 to 0 and the state to exit.
    listener.EndContact(contact);
    EXPECT_EQ(listener.FindPair(floor, box)->state, kCollision2DExit);
    // The count is back at 1, and the exit that was not yet reported becomes a stay.
    listener.BeginContact(contact);
    EXPECT_EQ(listener.FindPair(floor, box)->state, kCollision2DStay);
    EXPECT_EQ(listener.FindPair(floor, box)->contactCount, 1);
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));

    // A second contact of a pair that already touches makes it enter again.
    listener.BeginContact(contact);
    // The same contact begun twice stands in for a second one: the count rises to 2 and the
    // staying pair goes back to enter.
    EXPECT_EQ(listener.FindPair(floor, box)->contactCount, 2);
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" }));
    // One of two contacts ends, which leaves a count of 1, so the pair keeps the stay state of the
    // last report.
    listener.EndContact(contact);
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));

    // Types changed between steps end the contact; Box2D finds it again only after the next
    // step's collisions, so the pair exits and enters.
    box->GetRigidbody()->SetIsKinematic(true);
    // Changing a body's type makes Box2D destroy its contacts. The count reaches 0 and the state
    // becomes exit, which the next report sends before any new contact has begun.
    box->GetRigidbody()->SetIsKinematic(false);
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionExit2D", "floor OnCollisionExit2D" }));
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" }));
}

TEST_F(CollisionListener2DTest, DisablingOrDeactivatingATouchingColliderSendsNoExit)
{
    // Both ways of taking a collider out must be silent but drop the record at different times:
    // deactivating erases it at once, disabling leaves it in state 0 until the next report.
    for (bool deactivate : { false, true })
    {
        const char* what = deactivate ? "deactivated" : "disabled";
        // The second round plays 10 units away from the first.
        BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(deactivate ? 10.0f : 0.0f, 0.0f, 0.0f));
        BoxCollider2D* box = MakeBodyBox("box", Vector3f(deactivate ? 10.0f : 0.0f, 1.01f, 0.0f));
        EXPECT_EQ(StepTexts().size(), 2u) << what;
        if (deactivate)
        {
            box->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
            EXPECT_EQ(GetCollisionListener2D().FindPair(floor, box), nullptr) << "erased at once";
        }
        else
        {
            box->SetEnabled(false);
            ASSERT_NE(GetCollisionListener2D().FindPair(floor, box), nullptr) << "dropped at the next report";
            // State 0 keeps the pair from being reported, although its record can still be found.
            EXPECT_EQ(GetCollisionListener2D().FindPair(floor, box)->state, kCollision2DNone);
        }
        EXPECT_TRUE(StepTexts().empty()) << what;
        EXPECT_EQ(GetCollisionListener2D().FindPair(floor, box), nullptr) << what;
        // Back again, the pair starts over.
        if (deactivate)
            box->GetGameObjectPtr()->Activate();
        else
            box->SetEnabled(true);
        // The old record is gone, so the first contact makes a new one that enters.
        EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" })) << what;
        // Leaves no active boxes to add messages to the next round's counts.
        floor->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
        box->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

TEST_F(CollisionListener2DTest, AColliderFreedWithoutDeactivationTakesItsRecordsAlong)
{
    // As unloading a scene frees it: no deactivation first.
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    StepTexts();
    ASSERT_NE(GetCollisionListener2D().FindPair(floor, box), nullptr);
    // A record that outlived the collider would make the next report send a message through a
    // dangling pointer, so the whole table is checked right after the collider is freed.
    DestroySingleObject(box);
    EXPECT_TRUE(GetCollisionListener2D().GetPairs().empty());
    EXPECT_TRUE(StepTexts().empty());
}

TEST_F(CollisionListener2DTest, RebuildingATouchingColliderSendsNoExitAndEnterAgainAtTheNextStep)
{
    MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    StepTexts();
    // Rebuilding replaces the fixtures and puts the record in state 0. The new contact begins
    // within the next step, before its report, and overwrites that record, so an enter goes out
    // and no exit.
    box->SetSize(Vector2f(1.2f, 1.0f));
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" }));
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));

    // Rebuilt as a trigger, the pair enters again as a trigger pair.
    box->SetIsTrigger(true);
    // The trigger flag is read from fixtures when a record starts, so it changes with the new
    // fixtures. Had the old record been continued, these would still be collision messages.
    EXPECT_EQ(StepTexts(), (Texts { "box OnTriggerEnter2D floor", "floor OnTriggerEnter2D box" }));
}

TEST_F(CollisionListener2DTest, EachSideOfAPairHasItsBodyAndTheRecordKeepsTheMomentOfImpact)
{
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    // The box's underside is at 0.8 and the floor's top at 0.5, so the box has to cover 0.3 before
    // they meet. The offset of 0.5 in x leaves half of the box's width above the floor.
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.5f, 1.3f, 0.0f));
    Rigidbody2D* body = box->GetRigidbody();
    body->SetVelocity(Vector2f(0.0f, -10.0f));

    // StepTexts clears the deliveries on each call, so the loop stops with those of the first step
    // that reported something. Ten steps are the limit if nothing ever touches.
    for (int i = 0; i < 10 && gDeliveries2D.empty(); ++i)
        StepTexts();
    ASSERT_EQ(gDeliveries2D.size(), 2u);
    EXPECT_EQ(gDeliveries2D[0].message, "OnCollisionEnter2D");
    const Collision2D& record = gDeliveries2D[0].record;
    // Whichever Box2D put first, the record's own first and second colliders define it.
    const bool boxFirst = record.collider == box;
    EXPECT_EQ(record.collider, boxFirst ? static_cast<Collider2D*>(box) : floor);
    // The floor has no Rigidbody2D and sits on the shared static body, so its side of the record
    // is null.
    EXPECT_EQ(record.rigidbody, boxFirst ? body : nullptr) << "the static side has no rigid body";
    EXPECT_EQ(record.otherRigidbody, boxFirst ? nullptr : body);
    // The box is above the floor, so the normal points down if the box is first and up if the
    // floor is.
    const b2Vec2 firstToSecond = boxFirst ? b2Vec2(0.0f, -1.0f) : b2Vec2(0.0f, 1.0f);
    EXPECT_NEAR(record.worldManifold.normal.x, firstToSecond.x, 1e-5f);
    EXPECT_NEAR(record.worldManifold.normal.y, firstToSecond.y, 1e-5f);
    // The second's velocity minus the first's, as the bodies met.
    EXPECT_NEAR(record.relativeVelocity.x, 0.0f, 1e-4f);
    // Second minus first: with the box first 0 - (-10) = 10, with the floor first -10 - 0 = -10.
    // The box has been stopped by the time of the message, so the values must date from before the
    // solving.
    EXPECT_NEAR(record.relativeVelocity.y, boxFirst ? 10.0f : -10.0f, 1e-3f);
    ASSERT_EQ(record.pointCount, 2);
    // The points lie between the two surfaces, so they may be off the floor's top by about the
    // thickness of the skins.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(record.worldManifold.points[i].y, 0.5f, 0.02f) << "on the floor's top";

    // Stay repeats the moment of impact.
    body->SetVelocity(Vector2f(0.0f, 0.0f));
    StepTexts();
    ASSERT_EQ(gDeliveries2D.size(), 2u);
    EXPECT_EQ(gDeliveries2D[0].message, "OnCollisionStay2D");
    EXPECT_NEAR(gDeliveries2D[0].record.relativeVelocity.y, record.relativeVelocity.y, 1e-6f);
}

TEST_F(CollisionListener2DTest, HandlersMayNotDestroyImmediatelyButTheirDeferredDestroyWorks)
{
    // The deferred destroy is carried out by this manager when the test calls Update on it further
    // down.
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateGameManager(kDelayedCallManagerClassID));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    // IDs are kept because the pointers can't be used to find out whether the objects still exist.
    const int boxObjectID = box->GetGameObjectPtr()->GetInstanceID();
    const int floorColliderID = floor->GetInstanceID();
    // On the box's message it tries two immediate destructions, which must be refused, and a
    // deferred one, which must be accepted. The floor's message is ignored, so each error is
    // expected once.
    gOnDelivery2D = [&](const Delivery2D& delivery) {
        if (delivery.receiver != "box")
            return;
        DestroyObjectHighLevel(floor);
        DestroyObjectHighLevel(box->GetGameObjectPtr());
        DestroyObjectDelayed(box->GetGameObjectPtr(), 0.0f);
    };
    TestLogCapture log;
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "floor OnCollisionEnter2D" })) << "the walk went on";
    EXPECT_EQ(log.Count("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."), 1);
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."), 1);
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "allowed again after the report";
    EXPECT_NE(Object::IDToPointerNoThreadCheck(floorColliderID), nullptr);
    ASSERT_NE(Object::IDToPointerNoThreadCheck(boxObjectID), nullptr);

    // The hook uses the box, which is about to be destroyed.
    gOnDelivery2D = nullptr;
    // A delay of zero is due at once, so the box goes in this call, outside the report, where
    // destruction is allowed again.
    calls->Update(DelayedCallManager::kCallAfterFixedStep);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(boxObjectID), nullptr);
    EXPECT_TRUE(StepTexts().empty()) << "the destroyed box left without an exit";
    // The context must let go of the manager before it is destroyed, or it would keep a dangling
    // pointer.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
}

// Two boxes rest on one wide floor, which makes two pairs and four messages if nobody interferes.
// The first message deactivates one of the boxes, and the number of messages left shows what the
// walk still sent.
TEST_F(CollisionListener2DTest, AHandlerDeactivatingAColliderStopsItsPairsForTheRestOfTheWalk)
{
    const struct
    {
        const char* name;
        // Deactivates, on the first delivery, the other pair's box or the box of the pair itself.
        bool otherPair;
        // For the other pair: two messages of the pair being reported, none of the deactivated
        // box's pair. For the pair itself: its first message alone, then two of the other pair, 3
        // in all.
        size_t deliveries;
    } rows[] = {
        { "a pair not yet reported", true, 2 },
        { "the pair being reported", false, 3 },
    };
    for (const auto& row : rows)
    {
        const float x = row.otherPair ? 0.0f : 20.0f;
        BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(x, 0.0f, 0.0f));
        // Eight units wide, the floor reaches 4 to each side and carries the boxes at -2 and +2.
        floor->SetSize(Vector2f(8.0f, 1.0f));
        BoxCollider2D* left = MakeBodyBox("left", Vector3f(x - 2.0f, 1.01f, 0.0f));
        BoxCollider2D* right = MakeBodyBox("right", Vector3f(x + 2.0f, 1.01f, 0.0f));
        Collider2D* deactivated = nullptr;
        gOnDelivery2D = [&](const Delivery2D& delivery) {
            // Only the first delivery acts; later ones must find the pairs as it left them.
            if (deactivated != nullptr)
                return;
            const Collision2D& record = delivery.record;
            // The order within a pair isn't fixed, so the box is whichever collider isn't the
            // floor.
            Collider2D* box = record.collider == floor ? record.otherCollider : record.collider;
            deactivated = row.otherPair ? (box == left ? static_cast<Collider2D*>(right) : left) : box;
            deactivated->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
        };
        StepTexts();
        gOnDelivery2D = nullptr;
        EXPECT_EQ(gDeliveries2D.size(), row.deliveries) << row.name;
        ASSERT_NE(deactivated, nullptr);
        // The deactivated box's record must be gone when the step returns, whether or not the walk
        // had reached it.
        EXPECT_EQ(GetCollisionListener2D().FindPair(floor, deactivated), nullptr) << row.name;
        if (row.otherPair)
        {
            for (const Delivery2D& delivery : gDeliveries2D)
                EXPECT_NE(delivery.receiver, deactivated->GetGameObjectPtr()->GetName()) << row.name;
        }
        for (BoxCollider2D* collider : { floor, left, right })
            collider->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

TEST_F(CollisionListener2DTest, AHandlerThatEndsItsOwnContactGetsTheExitAtTheNextStep)
{
    MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    // The enter is reported before the hook exists, so the hook acts during a stay report.
    StepTexts();
    // A kinematic body keeps no contact with static scenery: Box2D ends it at once.
    gOnDelivery2D = [&](const Delivery2D& delivery) {
        if (delivery.receiver == "box")
            box->GetRigidbody()->SetIsKinematic(true);
    };
    // The contact ends while the report runs, which lowers the count to 0 but leaves the state
    // alone, so both sides still get their stay whichever was first. After the walk the record
    // turns to exit.
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionStay2D", "floor OnCollisionStay2D" }));
    gOnDelivery2D = nullptr;
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionExit2D", "floor OnCollisionExit2D" }));
    // The exit was the last message; its report erased the record.
    EXPECT_TRUE(StepTexts().empty());
}

TEST_F(CollisionListener2DTest, APairThatStartsOverAfterItsRigidBodyWentNamesTheBodiesItHasNow)
{
    // The box's collider sits on a child of the rigid body; a dynamic body touches it.
    Rigidbody2D* carrier = MakeBody("carrier", Vector3f(0.0f, 0.0f, 0.0f));
    // As a child of the carrier, the collider puts its fixtures on the carrier's body, so the
    // first record names the carrier.
    BoxCollider2D* carried = Listen(MakeBox("carried", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*carrier)));
    BoxCollider2D* box = MakeBodyBox("box", Vector3f(0.0f, 1.01f, 0.0f));
    StepTexts();
    ASSERT_NE(GetCollisionListener2D().FindPair(carried, box), nullptr);

    DestroyObjectHighLevel(carrier);
    TransformOf(*carried).SetPosition(Vector3f(0.0f, 0.001f, 0.0f));
    // Guards the premise: with its rigid body gone, the collider must now sit on the shared static
    // body.
    ASSERT_TRUE(carried->UsesGroundBody());
    // An enter without an exit shows that the record started again. Continuing the old one would
    // have kept a pointer to the destroyed carrier.
    EXPECT_EQ(StepTexts(), (Texts { "box OnCollisionEnter2D", "carried OnCollisionEnter2D" }));
    const Collision2D* record = GetCollisionListener2D().FindPair(carried, box);
    ASSERT_NE(record, nullptr);
    // Either collider may be first, so the body is looked up on the side where the carried
    // collider stands.
    EXPECT_EQ(record->collider == carried ? record->rigidbody : record->otherRigidbody, nullptr);
    EXPECT_EQ(record->collider == carried ? record->otherRigidbody : record->rigidbody, box->GetRigidbody());
}

TEST_F(CollisionListener2DTest, LayersKeptApartByTheMatrixNeitherTouchNorTrigger)
{
    // From here on layers 8 and 9 ignore each other. The floor and the zone go on 8, the two
    // bodies on 9, so a solid pair and a trigger pair are both covered.
    m_Settings->IgnoreCollision(8, 9, true);
    BoxCollider2D* floor = MakeStaticBox("floor", Vector3f(0.0f, 0.0f, 0.0f));
    floor->GetGameObjectPtr()->SetLayer(8);
    BoxCollider2D* zone = MakeStaticBox("zone", Vector3f(0.0f, 3.0f, 0.0f));
    zone->GetGameObjectPtr()->SetLayer(8);
    zone->SetIsTrigger(true);
    Rigidbody2D* body = MakeBody("box", Vector3f(0.0f, 1.01f, 0.0f));
    body->GetGameObjectPtr()->SetLayer(9);
    Listen(AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID));
    Rigidbody2D* riser = MakeBody("riser", Vector3f(0.0f, 3.2f, 0.0f));
    riser->GetGameObjectPtr()->SetLayer(9);
    Listen(AddReset<CircleCollider2D>(TransformOf(*riser), kCircleCollider2DClassID));

    // Gravity comes on once everything is placed, so that the box would land on the floor if the
    // matrix let it.
    m_Settings->SetGravity(Vector2f(0.0f, -9.81f));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(StepTexts().empty());
    // Resting on the floor it would stay near 1.01; below 0.5 its centre has sunk past the floor's
    // top.
    EXPECT_LT(body->GetBody()->GetPosition().y, 0.5f) << "fell through the floor";
    // Not only are the messages missing: the filter keeps Box2D from making contacts for these
    // pairs at all.
    EXPECT_EQ(GetPhysics2DWorld()->GetContactCount(), 0);
}

TEST_F(CollisionListener2DTest, AStackOfBoxesOnAStaticBoxComesToRestAndSleeps)
{
    m_Settings->SetGravity(Vector2f(0.0f, -9.81f));
    // No probe here: this test looks at where the bodies come to rest, not at messages.
    BoxCollider2D* floor = MakeBox("floor", Vector3f(0.0f, -0.5f, 0.0f));
    floor->SetSize(Vector2f(10.0f, 1.0f));
    std::vector<Rigidbody2D*> stack;
    for (int i = 0; i < 6; ++i)
    {
        // The centres start at 0.5, 1.55, 2.6 and so on, which leaves gaps of 0.05 for the boxes
        // to fall through before they settle.
        Rigidbody2D* body = MakeBody("stacked", Vector3f(0.0f, 0.5f + 1.05f * (float)i, 0.0f));
        AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
        stack.push_back(body);
    }
    Step(300);
    // The floor's centre is at -0.5 and its half height is 0.5, so its top, the first surface to
    // rest on, is at 0.
    float below = 0.0f;
    for (size_t i = 0; i < stack.size(); ++i)
    {
        EXPECT_TRUE(stack[i]->IsSleeping()) << i;
        // Each rests on the one below, apart by Box2D's polygon skins.
        const b2Vec2 position = stack[i]->GetBody()->GetPosition();
        EXPECT_NEAR(position.x, 0.0f, 0.01f) << i;
        EXPECT_GE(position.y - below, 0.5f) << i;
        // Centre minus the surface below is the half height of 0.5 plus the gap, so the gap may be
        // at most 0.03: two skins of 0.01 and some tolerance.
        EXPECT_LE(position.y - below, 0.53f) << i;
        // The top of this box as it came to rest is the surface for the next one, so small gaps
        // don't add up over the stack.
        below = position.y + 0.5f;
        // The Transform shows the last awake step.
        EXPECT_NEAR(TransformOf(*stack[i]).GetPosition().y, position.y, 1e-3f) << i;
    }
    // One contact between the floor and the lowest box and five between neighbours; sleeping
    // bodies keep theirs.
    EXPECT_EQ(GetPhysics2DWorld()->GetContactCount(), 6);
}
