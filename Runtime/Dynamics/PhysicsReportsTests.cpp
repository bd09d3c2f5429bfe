// Tests of the physics reports: which game objects receive the trigger messages and with which
// collider, which pairs of static, kinematic, dynamic and controller sides report at all, contact
// messages per actor pair in their order and from each side's view with the velocities of the
// impact, the static side, handlers that try to destroy objects during the dispatch, contact
// points of deleted shapes, broken joints, and reports while time stands still and after a new
// main scene.
#include "Runtime/Dynamics/PhysicsReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxJoint.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// One message as a probe component received it.
struct Delivery
{
    // Held by name, not by pointer: handlers in these tests destroy receivers, and the deliveries
    // are read after that.
    std::string receiver;
    std::string message;
    // A trigger message's collider, by its game object's name.
    std::string argument;
    // A contact message's record as it was while this side had it.
    Collision collision {};
    // Copied out because the record points into the manager's contact point list, which is cleared
    // at the end of the dispatch. Read these after a step, not the pointer inside the copied
    // record.
    std::vector<ContactPoint> points;
    // The breaking force of a joint message; stays 0 for trigger and contact messages.
    float value = 0.0f;

    // One line to compare against, such as "child OnTriggerEnter ball". Contact and joint messages
    // set no argument and give two words, such as "floor OnCollisionEnter", with no space at the
    // end.
    std::string Text() const { return receiver + " " + message + (argument.empty() ? "" : " " + argument); }
};

// In order of arrival. Global because the message handler is a plain function that cannot reach
// the fixture.
std::vector<Delivery> gDeliveries;
// Lets a test act from inside the dispatch, for example to destroy an object between two messages
// of one record. Empty when a test only listens.
std::function<void(const Delivery&)> gOnDelivery;

// Serves twice: RegisterHandlers registers the handler for each entry, and RecordDelivery turns a
// message ID back into its name. A message missing here would neither arrive nor have a name.
const MessageIdentifier* const kReportMessages[] = { &kEnterTrigger, &kExitTrigger, &kStayTrigger, &kEnterContact, &kExitContact, &kStayContact, &kJointBreak };

// The one handler behind all the report messages. The type of the data decides which part of the
// delivery is filled: a collider gives the argument, a contact record the collision and its
// points, a float the value.
void RecordDelivery(void* receiver, int messageID, MessageData& data)
{
    ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
    Delivery delivery;
    delivery.receiver = probe.GetGameObjectPtr()->GetName();
    for (const MessageIdentifier* message : kReportMessages)
        if (message->messageID == messageID)
            delivery.message = message->messageName;
    if (data.type == kColliderClassID)
        delivery.argument = data.GetPointer<Collider>()->GetGameObjectPtr()->GetName();
    else if (data.type == kMessageParamCollision)
    {
        // Taken by value at once: the dispatch reuses the same record for both sides and rewrites
        // flipped before each send, so a kept pointer would show side B's view for side A's
        // message too.
        delivery.collision = *data.GetPointer<Collision>();
        delivery.points.assign(delivery.collision.points, delivery.collision.points + delivery.collision.pointCount);
    }
    else if (data.type == kMessageParamFloat)
        delivery.value = data.GetFloat();
    // Stored before the callback runs, so the callback sees the message as the list's last entry.
    // It gets a reference into the vector, which holds only until the next delivery or clear.
    gDeliveries.push_back(delivery);
    if (gOnDelivery)
        gOnDelivery(gDeliveries.back());
}

// Adds recording probes to the physics fixture. A test places objects, steps the manager or feeds
// a report callback by hand, and then compares the deliveries.
class PhysicsReportsTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The recording state is global and outlives a test, so whatever the last one left is
        // dropped before the scene is built.
        gDeliveries.clear();
        gOnDelivery = nullptr;
        PhysicsFixture::SetUp();
    }

    void TearDown() override
    {
        // A test that returns early from a failed ASSERT leaves its lambda here, with references
        // to locals that are gone. It is dropped before the base fixture takes down objects, so
        // that no late message can call it.
        gOnDelivery = nullptr;
        PhysicsFixture::TearDown();
        gDeliveries.clear();
    }

    void RegisterHandlers() override
    {
        // The parameter type comes from the identifier itself, so one handler can be registered
        // for triggers, contacts and joint breaks alike.
        for (const MessageIdentifier* message : kReportMessages)
            Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, *message, &RecordDelivery, message->parameterType);
    }

    // A probe that wants every contact message, so that the object's actor is in group 2.
    ProbeComponent& Listen(Korva::Component& component)
    {
        Korva::GameObject& gameObject = *component.GetGameObjectPtr();
        // A new probe on every call: listening twice on one object gives two receivers, and each
        // message then arrives twice. The destroy tests below rely on this, and on the returned
        // reference, to remove one listener.
        ProbeComponent* probe = static_cast<ProbeComponent*>(AddNew(gameObject, ProbeComponent::kTestClassID));
        WantMessages(gameObject, *probe, Korva::kSupportsCollisionStay | Korva::kSupportsCollisionEnterExit);
        return *probe;
    }

    // A body that stays where it is put.
    Rigidbody* MakeFloatingBody(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Rigidbody* body = MakeBody(name, position, parent);
        // Without gravity a body keeps its place and the velocity it is given, so a test can count
        // steps without the body falling out of the set-up.
        body->SetUseGravity(false);
        return body;
    }

    // The messages in order of arrival. Tests compare the whole list, so an extra, missing or
    // misplaced message fails as well as a wrong one.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const Delivery& delivery : gDeliveries)
            texts.push_back(delivery.Text());
        return texts;
    }

    // A pair as the kit would hand it to the contact report, for events that are hard to bring
    // about by real steps. The forces are fixed values to be found again in the record; the caller
    // adds the points.
    static NxContactPair PairOf(Rigidbody& first, Rigidbody& second)
    {
        NxContactPair pair;
        pair.actors[0] = first.GetActor();
        pair.actors[1] = second.GetActor();
        pair.sumNormalForce = NxVec3(0.0f, 10.0f, 0.0f);
        pair.sumFrictionForce = NxVec3(1.0f, 0.0f, 0.0f);
        return pair;
    }
};
}

// The dispatch tells the trigger's own object first, then the object of the other side's body, and
// last the object of the trigger's body if that is a different one. The ball's collider sits on
// its body's object, so the ball hears each event once.
TEST_F(PhysicsReportsTest, ATriggerOnAChildReachesTheChildTheParentBodyAndTheOtherBody)
{
    Rigidbody* parent = MakeFloatingBody("parent", Vector3f(0.0f, 0.0f, 0.0f));
    parent->SetIsKinematic(true);
    Listen(*parent);
    BoxCollider* trigger = MakeCollider<BoxCollider>("child", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*parent));
    // The box reaches 2 units each way from the origin: the ball at x = 0.5 starts inside it, and
    // at x = 50 it is clear of it.
    trigger->SetSize(Vector3f(4.0f, 4.0f, 4.0f));
    trigger->SetIsTrigger(true);
    Listen(*trigger);
    Rigidbody* ball = MakeFloatingBody("ball", Vector3f(0.5f, 0.0f, 0.0f));
    AddCollider<SphereCollider>(TransformOf(*ball), kSphereColliderClassID);
    Listen(*ball);

    Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "child OnTriggerEnter ball", "ball OnTriggerEnter child", "parent OnTriggerEnter ball" }));
    // Emptied between steps, so that each comparison covers the messages of one step alone.
    gDeliveries.clear();
    Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "child OnTriggerStay ball", "ball OnTriggerStay child", "parent OnTriggerStay ball" }));
    gDeliveries.clear();
    ball->SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "child OnTriggerExit ball", "ball OnTriggerExit child", "parent OnTriggerExit ball" }));
}

// Covers the branch for an other side that is itself a trigger on a child of its body. The zone
// has no body, so it hears once; the sensor's body object is the carrier, so the carrier is told,
// and then the sensor too because it is a trigger.
TEST_F(PhysicsReportsTest, ATriggerMetByAnotherTriggerOnAChildOfABodyAlsoTellsThatChild)
{
    BoxCollider* zone = MakeCollider<BoxCollider>("zone", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    zone->SetIsTrigger(true);
    Listen(*zone);
    Rigidbody* carrier = MakeFloatingBody("carrier", Vector3f(10.0f, 0.0f, 0.0f));
    Listen(*carrier);
    BoxCollider* sensor = MakeCollider<BoxCollider>("sensor", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*carrier));
    sensor->SetIsTrigger(true);
    Listen(*sensor);
    // The kit itself never pairs two triggers; a record naming two is sent as any other.
    GetDynamicsScene()->getUserTriggerReport()->onTrigger(*zone->GetShape(), *sensor->GetShape(), NX_TRIGGER_ON_ENTER);
    // Dispatches the hand-made record directly. A Step would also simulate and could add records
    // of its own.
    m_Physics->ProcessRecordedReports();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "zone OnTriggerEnter sensor", "carrier OnTriggerEnter zone", "sensor OnTriggerEnter zone" }));
    // The dispatch empties the list after its last record; otherwise the next step would send the
    // same message again.
    EXPECT_TRUE(m_Physics->GetRecordedTriggers().empty());
}

// Contacts are recorded per pair of actors, not per collider. The first touch carries both the
// start and the touch event in one record, so enter goes to both sides before stay does.
TEST_F(PhysicsReportsTest, TwoCollidersOnTheBodysObjectGiveOneMessagePerEventAndStaticSidesAreHeard)
{
    BoxCollider* floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f));
    floor->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    Listen(*floor);
    // The floor's top lies at y = 0 and the unit boxes reach down to 0.6 - 0.5 = 0.1, so the body
    // has to fall a little and meets the floor with a downward speed.
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.6f, 0.0f));
    BoxCollider* left = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    left->SetCenter(Vector3f(-1.0f, 0.0f, 0.0f));
    BoxCollider* right = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    right->SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    Listen(*body);

    // Ends with the first step that delivers anything, so the list holds exactly that step's
    // messages; the 50 only bounds a failing run.
    for (int i = 0; i < 50 && gDeliveries.empty(); ++i)
        Step();
    // The floor's actor was made first: it is side A; being static, its collider is the target.
    ASSERT_EQ(Texts(), (std::vector<std::string>{ "floor OnCollisionEnter", "body OnCollisionEnter", "floor OnCollisionStay", "body OnCollisionStay" }));
    // Both references point into gDeliveries and are good only until it is cleared below.
    const Delivery& floorSide = gDeliveries[0];
    const Delivery& bodySide = gDeliveries[1];
    EXPECT_FALSE(floorSide.collision.flipped);
    EXPECT_TRUE(bodySide.collision.flipped);
    // A static collider has no Rigidbody for the record to name. With no owner on this side, the
    // dispatch falls back to the collider to find the receiver.
    EXPECT_EQ(floorSide.collision.owner[0], nullptr);
    EXPECT_EQ(floorSide.collision.owner[1], body);
    EXPECT_EQ(floorSide.collision.collider[0], floor);
    // With two shapes on the actor, the record takes the first of the actor's own shape list and
    // not the shape named by the first point, so the result does not depend on the order of the
    // points.
    EXPECT_EQ(floorSide.collision.collider[1], left) << "the body's first shape";
    ASSERT_FALSE(floorSide.points.empty());
    bool leftSeen = false, rightSeen = false;
    for (const ContactPoint& point : floorSide.points)
    {
        EXPECT_EQ(point.collider[0], floor);
        leftSeen |= point.collider[1] == left;
        rightSeen |= point.collider[1] == right;
        // From the second actor towards the first: down into the floor.
        EXPECT_LT(point.normal.y, -0.99f);
    }
    EXPECT_TRUE(leftSeen && rightSeen) << "the points of both boxes in the one record";
    // As the step's solve found them: the static floor counts as still.
    EXPECT_EQ(floorSide.collision.relativeVelocity, -Vector3f(body->GetActor()->getLinearVelocityBeforeSolve()));
    // The sign follows from side A minus side B: with the body falling at -1 the record holds 0 -
    // (-1) = 1.
    EXPECT_GT(floorSide.collision.relativeVelocity.y, 0.0f) << "the still floor minus the body that fell onto it";

    // From here on floorSide and bodySide must not be used.
    gDeliveries.clear();
    // Five units up, the boxes are clear of the floor, so the step has only the end of the touch
    // to report and no stay goes with it.
    body->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    body->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "floor OnCollisionExit", "body OnCollisionExit" }));
}

// Runs the same drop without and with bounce. The record must hold the same impact speed in both,
// although the velocities after the step differ.
TEST_F(PhysicsReportsTest, ADroppedBallSeesItsImpactSpeedAsTheFloorsVelocityMinusItsOwn)
{
    // A bouncing ball has its rebound after the step; the record keeps the impact.
    for (const float bounciness : { 0.0f, 1.0f })
    {
        SCOPED_TRACE(bounciness);
        // The floor and ball of the last pass must be gone, or the new ball would meet them as
        // well.
        DestroyCreatedObjects();
        gDeliveries.clear();
        BoxCollider* floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f));
        floor->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        // The height from the ball's lowest point to the floor: the centre starts at 0.5 + 9.5 =
        // 10, the radius is 0.5 and the floor's top is at 0.
        const float kDrop = 9.5f;
        Rigidbody* body = MakeBody("ball", Vector3f(0.0f, 0.5f + kDrop, 0.0f));
        SphereCollider* ball = AddCollider<SphereCollider>(TransformOf(*body), kSphereColliderClassID);
        PhysicMaterial* material = Make<PhysicMaterial>(kPhysicMaterialClassID);
        material->Reset();
        material->AwakeFromLoad(kAwakeDefault);
        material->SetBounciness(bounciness);
        ball->SetMaterial(material);
        Listen(*body);
        // At a gravity of 9.81 the fall takes about 1.4 seconds, some 70 steps of 0.02 seconds,
        // well within the bound of 200.
        for (int i = 0; i < 200 && gDeliveries.empty(); ++i)
            Step();
        // Searched by text because the step of the first touch also delivers a stay.
        const auto enter = std::find_if(gDeliveries.begin(), gDeliveries.end(), [](const Delivery& d) { return d.Text() == "ball OnCollisionEnter"; });
        // The iterator is read below, so a missing enter has to end the test here.
        ASSERT_NE(enter, gDeliveries.end());
        // What a script reads: the stored A minus B, turned round for side A.
        const Vector3f seen = enter->collision.flipped ? enter->collision.relativeVelocity : -enter->collision.relativeVelocity;
        // From v * v = 2 * g * h, with the minus because gravity's y is negative: at 9.81 and a
        // drop of 9.5 this is the root of 186.4, about 13.65 units a second.
        const float impactSpeed = std::sqrt(2.0f * -m_Physics->GetGravity().y * kDrop);
        // The fall advances in whole steps, and one step of 0.02 seconds at 9.81 changes the speed
        // by about 0.2; 3 percent of 13.65 is about 0.4 and covers that.
        EXPECT_NEAR(seen.y, impactSpeed, 0.03f * impactSpeed) << "upward: the still floor minus the falling ball";
        EXPECT_NEAR(seen.x, 0.0f, 1e-4f);
        EXPECT_NEAR(seen.z, 0.0f, 1e-4f);
        // The body now moves up while the record still shows it coming down. A velocity read after
        // the solve would have had the wrong sign here.
        if (bounciness > 0.0f)
        {
            EXPECT_GT(body->GetVelocity().y, 0.0f) << "the ball did bounce";
        }
    }
}

// The dispatch walks its message table for each record and sends to both sides before it goes to
// the next message, so enter reaches A and B before exit reaches either.
TEST_F(PhysicsReportsTest, EnterAndExitInOneStepArriveInThatOrderSideABeforeSideB)
{
    Rigidbody* first = MakeFloatingBody("first", Vector3f(0.0f, 0.0f, 0.0f));
    // Ten units apart, so the real step below finds no contact between the two and the hand-made
    // pair is the only one recorded.
    Rigidbody* second = MakeFloatingBody("second", Vector3f(10.0f, 0.0f, 0.0f));
    BoxCollider* firstBox = AddCollider<BoxCollider>(TransformOf(*first), kBoxColliderClassID);
    BoxCollider* secondBox = AddCollider<BoxCollider>(TransformOf(*second), kBoxColliderClassID);
    Listen(*first);
    Listen(*second);
    // Chosen so that each side shows in the difference: (1, 0, 0) - (0, 2, 0) = (1, -2, 0), the
    // relative velocity expected below.
    first->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    second->SetVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    // The step gives the velocities its solve started from, which the record takes.
    Step();
    // A pair the kit reports as starting and ending within one step.
    NxContactPair pair = PairOf(*first, *second);
    // Cleared so that neither shape is marked as deleted; a marked one would be recorded without
    // its collider.
    NxContactPoint point {};
    point.point = NxVec3(0.5f, 0.0f, 0.0f);
    point.normal = NxVec3(-1.0f, 0.0f, 0.0f);
    point.shapes[0] = firstBox->GetShape();
    point.shapes[1] = secondBox->GetShape();
    pair.points = NxContactPoints(&point, 1);
    GetDynamicsScene()->getUserContactReport()->onContactNotify(pair, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH);
    m_Physics->ProcessRecordedReports();

    ASSERT_EQ(Texts(), (std::vector<std::string>{ "first OnCollisionEnter", "second OnCollisionEnter", "first OnCollisionExit", "second OnCollisionExit" }));
    for (size_t i = 0; i < gDeliveries.size(); ++i)
    {
        const Collision& record = gDeliveries[i].collision;
        // Deliveries 0 and 2 went to side A, 1 and 3 to side B.
        EXPECT_EQ(record.flipped, i % 2 == 1);
        // The same for both sides: the dispatch does not turn the vectors round for side B but
        // sets flipped, and the reader applies it.
        EXPECT_EQ(record.relativeVelocity, Vector3f(1.0f, -2.0f, 0.0f));
        EXPECT_EQ(record.totalNormalForce, Vector3f(0.0f, 10.0f, 0.0f));
        EXPECT_EQ(record.totalFrictionForce, Vector3f(1.0f, 0.0f, 0.0f));
        ASSERT_EQ(gDeliveries[i].points.size(), 1u);
        EXPECT_EQ(gDeliveries[i].points[0].collider[0], firstBox);
        EXPECT_EQ(gDeliveries[i].points[0].collider[1], secondBox);
    }
    EXPECT_TRUE(m_Physics->GetRecordedContacts().empty());
    // The records find their points by an index into this list, so both lists have to be emptied
    // together.
    EXPECT_TRUE(m_Physics->GetRecordedContactPoints().empty());
}

TEST_F(PhysicsReportsTest, APointWhoseShapeWasDeletedCarriesNoCollider)
{
    Rigidbody* first = MakeFloatingBody("first", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* second = MakeFloatingBody("second", Vector3f(10.0f, 0.0f, 0.0f));
    BoxCollider* firstBox = AddCollider<BoxCollider>(TransformOf(*first), kBoxColliderClassID);
    AddCollider<BoxCollider>(TransformOf(*second), kBoxColliderClassID);
    Listen(*first);
    NxContactPair pair = PairOf(*first, *second);
    NxContactPoint point {};
    point.shapes[0] = firstBox->GetShape();
    point.shapes[1] = nullptr;
    // With the mark set, the report does not look at the shape pointer at all. The record's
    // collider for this side then comes from the actor's own shape list, while the point itself
    // gets none.
    point.isDeletedShape[1] = true;
    pair.points = NxContactPoints(&point, 1);
    // The touch event alone gives a stay with no enter; the second body has no probe, so a single
    // message is expected.
    GetDynamicsScene()->getUserContactReport()->onContactNotify(pair, NX_NOTIFY_ON_TOUCH);
    m_Physics->ProcessRecordedReports();
    ASSERT_EQ(Texts(), (std::vector<std::string>{ "first OnCollisionStay" }));
    ASSERT_EQ(gDeliveries[0].points.size(), 1u);
    EXPECT_EQ(gDeliveries[0].points[0].collider[0], firstBox);
    EXPECT_EQ(gDeliveries[0].points[0].collider[1], nullptr);
}

// The zone is told before the ball in each record, so its handler asks for the destruction while
// the ball's own message is still to be sent. The dispatch forbids immediate destruction, and the
// ball must still be heard.
TEST_F(PhysicsReportsTest, DestroyingTheOtherObjectInOnTriggerEnterLeavesTheRestOfTheStepToArrive)
{
    BoxCollider* zone = MakeCollider<BoxCollider>("zone", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    zone->SetSize(Vector3f(10.0f, 10.0f, 10.0f));
    zone->SetIsTrigger(true);
    Listen(*zone);
    Rigidbody* firstBall = MakeFloatingBody("first", Vector3f(-1.0f, 0.0f, 0.0f));
    AddCollider<SphereCollider>(TransformOf(*firstBall), kSphereColliderClassID);
    Listen(*firstBall);
    Rigidbody* secondBall = MakeFloatingBody("second", Vector3f(1.0f, 0.0f, 0.0f));
    AddCollider<SphereCollider>(TransformOf(*secondBall), kSphereColliderClassID);
    Listen(*secondBall);
    // Fetched beforehand, as the handler knows the ball only by the name in the delivery.
    Korva::GameObject* firstObject = firstBall->GetGameObjectPtr();
    Korva::GameObject* secondObject = secondBall->GetGameObjectPtr();
    // The zone's handler destroys whatever enters it, as at once as it may.
    gOnDelivery = [&](const Delivery& delivery) {
        if (delivery.receiver == "zone" && delivery.message == "OnTriggerEnter")
            DestroyObjectHighLevel(delivery.argument == "first" ? firstObject : secondObject);
    };
    TestLogCapture log;
    Step();
    std::vector<std::string> texts = Texts();
    // Sorted because the test does not depend on which ball's pair the kit reports first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{ "first OnTriggerEnter zone", "second OnTriggerEnter zone", "zone OnTriggerEnter first", "zone OnTriggerEnter second" }));
    // One refusal for each ball.
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact"), 2);
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "allowed again after the dispatch";
    gOnDelivery = nullptr;
    // Read before the destroy, since the pointer cannot be asked afterwards. The lookup by ID then
    // tells whether the object is really gone.
    const int firstID = firstObject->GetInstanceID();
    DestroyObjectHighLevel(firstObject);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(firstID), nullptr);
}

// A box resting on a static floor through real steps; the box's first listener, on the row's
// contact message, tries to destroy the row's target at once and then destroys it deferred. The
// rest of that dispatch still reaches every listener (the box's second one and the floor's),
// the target lives until the deferred destroy runs, and later steps run with it gone. An asset
// may go at once: the walk goes on past it.
TEST_F(PhysicsReportsTest, HandlersDestroyingObjectsOrComponentsDuringContactsLeaveNothingDangling)
{
    // The values index the targets array in the loop below, so the two must keep the same order.
    enum Target
    {
        kBoxObject,
        kFloorObject,
        kBoxCollider,
        kFloorListener,
        kBoxSecondListener,
        kAsset,
    };
    const struct
    {
        const char* name;
        const char* message;
        Target target;
        // The start of the log line expected when the destroy is refused; null for a target that
        // may go at once, which then needs no deferred destroy.
        const char* refusal;
    } rows[] = {
        { "its own game object on enter", "OnCollisionEnter", kBoxObject, "Destroying GameObjects immediately" },
        { "the other game object on stay", "OnCollisionStay", kFloorObject, "Destroying GameObjects immediately" },
        { "its own collider on exit", "OnCollisionExit", kBoxCollider, "Destroying components immediately" },
        { "the other side's listener, told later, on stay", "OnCollisionStay", kFloorListener, "Destroying components immediately" },
        { "its own next listener on enter", "OnCollisionEnter", kBoxSecondListener, "Destroying components immediately" },
        { "an asset, at once, on stay", "OnCollisionStay", kAsset, nullptr },
    };
    // DestroyObjectDelayed needs this manager to hold its calls. The test makes its own, so that
    // it can also decide when they run.
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateGameManager(kDelayedCallManagerClassID));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        gDeliveries.clear();
        BoxCollider* floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
        ProbeComponent& floorListener = Listen(*floor);
        // The floor's top is at 0.5 and the box's bottom at 0.99 - 0.5 = 0.49, so the two overlap
        // by 0.01 and touch from the first step.
        Rigidbody* body = MakeBody("box", Vector3f(0.0f, 0.99f, 0.0f));
        BoxCollider* boxCollider = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
        Listen(*body);
        ProbeComponent& secondListener = Listen(*body);
        PhysicMaterial* asset = Make<PhysicMaterial>(kPhysicMaterialClassID);
        // In the order of the Target enumeration.
        Object* const targets[] = { body->GetGameObjectPtr(), floor->GetGameObjectPtr(), boxCollider, &floorListener, &secondListener, asset };
        Object* target = targets[row.target];
        const int targetID = target->GetInstanceID();
        // The box has two listeners and may hear the row's message in several steps, but only the
        // first delivery may act. The flag also ends the stepping loop.
        bool acted = false;
        gOnDelivery = [&](const Delivery& delivery) {
            if (acted || delivery.receiver != "box" || delivery.message != row.message)
                return;
            acted = true;
            DestroyObjectHighLevel(target);
            // Only a refused target is still there to be handed on. An asset is already destroyed
            // at this point, and its pointer must not be used again.
            if (row.refusal != nullptr)
                DestroyObjectDelayed(target, 0.0f);
        };
        TestLogCapture log;
        for (int step = 0; step < 10 && !acted; ++step)
        {
            // Two steps of touching, then the box leaves the floor.
            if (step == 2 && std::string(row.message) == "OnCollisionExit")
                body->SetVelocity(Vector3f(0.0f, 40.0f, 0.0f));
            // Leaves just the messages of the step in which the handler acted.
            gDeliveries.clear();
            Step();
        }
        ASSERT_TRUE(acted);
        // The lambda refers to locals of this pass, so it is taken out before they go.
        gOnDelivery = nullptr;
        // A first touch reports its stay in the same step: the row's message is looked at.
        std::vector<std::string> texts;
        for (const Delivery& delivery : gDeliveries)
            if (delivery.message == row.message)
                texts.push_back(delivery.Text());
        // Only who heard the message is compared, not in which order: the box twice, for its two
        // listeners, and the floor once.
        std::sort(texts.begin(), texts.end());
        const std::string boxHeard = std::string("box ") + row.message;
        const std::string floorHeard = std::string("floor ") + row.message;
        EXPECT_EQ(texts, (std::vector<std::string>{ boxHeard, boxHeard, floorHeard })) << "the dispatch went on to every listener";
        EXPECT_FALSE(GetDisableImmediateDestruction());
        if (row.refusal != nullptr)
        {
            EXPECT_EQ(log.Count(row.refusal), 1);
            EXPECT_EQ(Object::IDToPointerNoThreadCheck(targetID), target) << "deferred";
            // The step itself left the deferred destroy waiting, as the check above shows; this
            // runs it.
            calls->Update(DelayedCallManager::kCallAfterFixedStep);
        }
        // Reached by the asset straight after the dispatch, and by the other targets through the
        // deferred call.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(targetID), nullptr);

        gDeliveries.clear();
        Step(3);
        // Only the rows that destroy a whole game object silence a receiver. Without a collider, a
        // listener or the asset, the objects remain and may still be heard.
        const char* const goneReceiver = row.target == kBoxObject ? "box" : row.target == kFloorObject ? "floor" : "";
        for (const Delivery& delivery : gDeliveries)
            EXPECT_NE(delivery.receiver, goneReceiver) << delivery.Text();
        DestroyCreatedObjects();
    }
    // Taken out of the context before it is destroyed, so that the context does not keep a pointer
    // to it.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
}

// The break is recorded first, when the owner lets go of the kit joint; the message and the
// destruction of the component come with the dispatch. An inactive object gets no message, but its
// joint is destroyed all the same.
TEST_F(PhysicsReportsTest, ABrokenJointTellsItsGameObjectTheForceAndIsDestroyedAfterwards)
{
    const struct
    {
        const char* name;
        bool active;
        std::vector<std::string> heard;
    } rows[] = {
        { "active", true, { "body OnJointBreak" } },
        { "inactive", false, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        gDeliveries.clear();
        Rigidbody* body = MakeFloatingBody("body", Vector3f(0.0f, 0.0f, 0.0f));
        Listen(*body);
        FixedJoint* joint = Make<FixedJoint>(kFixedJointClassID);
        body->GetGameObjectPtr()->AddComponentInternal(joint);
        const int jointID = joint->GetInstanceID();
        if (!row.active)
            body->GetGameObjectPtr()->SetSelfActive(false);
        // The component's kit joint, or on an inactive object one it owns in the inactive scene,
        // and one without an owner.
        NxScene& scene = body->GetActor()->getScene();
        NxD6JointDesc desc;
        desc.actor[0] = body->GetActor();
        // Created while the description has no userData yet. The owner is set only afterwards, for
        // the second joint, so the order of these lines matters.
        NxJoint* ownerless = scene.createJoint(desc);
        desc.userData = joint;
        NxJoint* owned = row.active ? joint->GetJoint() : scene.createJoint(desc);
        ASSERT_NE(ownerless, nullptr);
        ASSERT_NE(owned, nullptr);
        // Called by hand in place of the kit; the joint passed in need not be in the scene the
        // callback comes from, which the inactive row uses.
        NxUserNotify* notify = GetDynamicsScene()->getUserNotify();
        ASSERT_NE(notify, nullptr);
        EXPECT_TRUE(notify->onJointBreak(12.5f, *owned)) << "the kit releases the joint";
        // Without an owner the record gets the instance ID 0, which the dispatch skips: the force
        // 3 must not show up in any message.
        EXPECT_TRUE(notify->onJointBreak(3.0f, *ownerless));
        // The callback's true asks the kit to release the joint. No kit step is running here, so
        // the test does that itself; the owner has already forgotten the joint and does not
        // release it a second time.
        scene.releaseJoint(*owned);
        scene.releaseJoint(*ownerless);
        EXPECT_EQ(joint->GetJoint(), nullptr);
        m_Physics->ProcessRecordedReports();
        EXPECT_EQ(Texts(), row.heard);
        if (row.active)
        {
            ASSERT_EQ(gDeliveries.size(), 1u);
            EXPECT_EQ(gDeliveries[0].value, 12.5f);
        }
        // Holds for both rows, as the dispatch checks for an active object only around the message
        // and not around the destroy.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(jointID), nullptr);
        EXPECT_TRUE(m_Physics->GetRecordedJointBreaks().empty());
    }
}

// Checks two things at once: that the reports are attached to a recreated scene, and that
// RefreshWhenPaused finds and dispatches triggers without advancing any body.
TEST_F(PhysicsReportsTest, TriggersAreReportedWhileTimeStandsStillAndInANewMainScene)
{
    // Before any object is made, so that all of them belong to the new scene.
    m_Physics->RecreateScene();
    BoxCollider* zone = MakeCollider<BoxCollider>("zone", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    zone->SetIsTrigger(true);
    Listen(*zone);
    Rigidbody* ball = MakeFloatingBody("ball", Vector3f(20.0f, 0.0f, 0.0f));
    AddCollider<SphereCollider>(TransformOf(*ball), kSphereColliderClassID);
    m_Physics->RefreshWhenPaused();
    // The ball is still 20 units away. This shows that the enter below comes from the move and not
    // from the first refresh.
    EXPECT_TRUE(gDeliveries.empty());
    ball->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    m_Physics->RefreshWhenPaused();
    EXPECT_EQ(Texts(), (std::vector<std::string>{ "zone OnTriggerEnter ball" }));
    // The ball was placed, not simulated: its position is exactly the one it was given.
    EXPECT_EQ(ball->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

namespace
{
// One side of a trigger pair, as a game makes it, and how the game moves it.
enum class Side
{
    kStatic,
    kKinematic,
    kDynamic,
    kController,
};

// The ways of moving a side; each one has its own path in MoveTo.
enum class Mover
{
    kTransform,
    kMovePosition,
    kControllerMove,
};

// One pair and one way to move it; the test takes every row through the same enter, stay and exit.
struct TriggerPairRow
{
    const char* name;
    Side triggerSide;
    Side otherSide;
    // Which of the two the game moves in and out, and how.
    bool triggerMoves;
    Mover mover;
    // All three events are expected, or none of them.
    bool reports;
};

class TriggerPairTest : public PhysicsReportsTest
{
protected:
    // The collider sits on the same object as its body, or is the controller itself, so collider
    // and body lead to one game object and each side hears an event once.
    Collider* MakeSide(const char* name, Side side, const Vector3f& position)
    {
        if (side == Side::kController)
            return MakeCollider<CharacterController>(name, kCharacterControllerClassID, position);
        if (side == Side::kStatic)
            return MakeCollider<BoxCollider>(name, kBoxColliderClassID, position);
        Rigidbody* body = MakeFloatingBody(name, position);
        // Set for both kinds of body; a dynamic one stays in place because it was made without
        // gravity.
        body->SetIsKinematic(side == Side::kKinematic);
        return AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    }

    static void MoveTo(Collider& collider, Mover mover, const Vector3f& position)
    {
        Transform& transform = TransformOf(collider);
        // Needs a Rigidbody on the collider's own object, so only rows whose moving side has a
        // body may use it. Move, in the next branch, takes a distance and not a target, hence the
        // subtraction there.
        if (mover == Mover::kMovePosition)
            transform.GetGameObjectPtr()->GetComponentT<Rigidbody>()->MovePosition(position);
        else if (mover == Mover::kControllerMove)
            static_cast<CharacterController&>(collider).Move(position - transform.GetPosition());
        else
            transform.SetPosition(position);
    }

    // Sorted, so that the order of the two sides does not matter, and emptied for the next step:
    // call it once per step, as a second call returns nothing.
    static std::vector<std::string> SortedTexts()
    {
        std::vector<std::string> texts = Texts();
        std::sort(texts.begin(), texts.end());
        gDeliveries.clear();
        return texts;
    }
};
}

TEST_F(TriggerPairTest, APairReportsEnterStayAndExitWhenEitherSideHasABodyOrIsAController)
{
    // Only pairs of two static sides stay silent, even when the trigger's Transform is moved; one
    // side with a body or a controller is enough for a report.
    const TriggerPairRow rows[] = {
        { "static trigger, static collider", Side::kStatic, Side::kStatic, false, Mover::kTransform, false },
        { "static trigger moved over a static collider", Side::kStatic, Side::kStatic, true, Mover::kTransform, false },
        { "static trigger, controller moved by Move", Side::kStatic, Side::kController, false, Mover::kControllerMove, true },
        { "static trigger, controller moved by its Transform", Side::kStatic, Side::kController, false, Mover::kTransform, true },
        { "static trigger, kinematic body moved by MovePosition", Side::kStatic, Side::kKinematic, false, Mover::kMovePosition, true },
        { "static trigger, kinematic body moved by its Transform", Side::kStatic, Side::kKinematic, false, Mover::kTransform, true },
        { "static trigger, dynamic body", Side::kStatic, Side::kDynamic, false, Mover::kTransform, true },
        { "kinematic trigger moved by MovePosition over a static collider", Side::kKinematic, Side::kStatic, true, Mover::kMovePosition, true },
        { "kinematic trigger moved by its Transform over a static collider", Side::kKinematic, Side::kStatic, true, Mover::kTransform, true },
        { "kinematic trigger, kinematic body", Side::kKinematic, Side::kKinematic, false, Mover::kMovePosition, true },
        { "kinematic trigger, controller", Side::kKinematic, Side::kController, false, Mover::kControllerMove, true },
        { "dynamic trigger over a static collider", Side::kDynamic, Side::kStatic, true, Mover::kTransform, true },
        { "dynamic trigger, kinematic body", Side::kDynamic, Side::kKinematic, false, Mover::kMovePosition, true },
    };
    // Six units from the origin, where the colliders of about one unit are well apart. The moving
    // side goes from -6 to 0 to 6, and each place is followed by a step.
    const Vector3f outside(-6.0f, 0.0f, 0.0f);
    const Vector3f inside(0.0f, 0.0f, 0.0f);
    const Vector3f past(6.0f, 0.0f, 0.0f);
    for (const TriggerPairRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row in a scene of its own, far from the last one's objects.
        DestroyCreatedObjects();
        gDeliveries.clear();
        // The side that does not move stands at the origin, and the other waits outside.
        Collider* trigger = MakeSide("trigger", row.triggerSide, row.triggerMoves ? outside : inside);
        trigger->SetIsTrigger(true);
        Listen(*trigger);
        Collider* other = MakeSide("other", row.otherSide, row.triggerMoves ? inside : outside);
        Listen(*other);
        Collider& moved = row.triggerMoves ? *trigger : *other;

        Step();
        EXPECT_TRUE(Texts().empty()) << "apart";
        gDeliveries.clear();
        MoveTo(moved, row.mover, inside);
        Step();
        // A named vector, so that both branches of the conditional expressions below have the same
        // type.
        const std::vector<std::string> none;
        EXPECT_EQ(SortedTexts(), row.reports ? (std::vector<std::string>{ "other OnTriggerEnter trigger", "trigger OnTriggerEnter other" }) : none);
        // Nothing is moved before this step: the stay must come from the overlap alone.
        Step();
        EXPECT_EQ(SortedTexts(), row.reports ? (std::vector<std::string>{ "other OnTriggerStay trigger", "trigger OnTriggerStay other" }) : none);
        MoveTo(moved, row.mover, past);
        Step();
        EXPECT_EQ(SortedTexts(), row.reports ? (std::vector<std::string>{ "other OnTriggerExit trigger", "trigger OnTriggerExit other" }) : none);
    }
}
