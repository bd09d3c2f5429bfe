// Tests of the 2D joints' script API as scripts use it: joints a script adds holding their bodies,
// the connection and anchors, values kept in range and switched on through the records, a setter
// refused off the main thread, every member of a destroyed joint, and the records' size to the
// runtime.
#include "bindings/Physics2D/Physics2DBindingTestFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"

namespace
{
// Checks the joints from both sides: a script method does the work and reports it as one string,
// then the native joint, or the Box2D joint under it, is asked whether the same values arrived.
// AddJoint builds the body and joint from C++ for the later tests, while the first test lets the
// script add them. WrapperOf turns native objects into the script objects that Call2D passes on.
// The last test looks at no joint, but at the size of the records that the hinge and slider calls
// pass by value.
class Joint2DBindings : public Physics2DBindingFixture
{
protected:
    // The body goes on before the joint, so the joint finds it already there. Every call makes its
    // own game object, so two joints of one test do not share a body.
    template<class T>
    T* AddJoint(const char* name, int classID)
    {
        Korva::GameObject& gameObject = MakeGameObject(name);
        Add<Rigidbody2D>(gameObject, kRigidbody2DClassID);
        return Add<T>(gameObject, classID);
    }
};
}

TEST_F(Joint2DBindings, AJointAddedByAScriptHoldsItsBodyWithOrWithoutAnchorsAndAddedLater)
{
    struct Row
    {
        const char* kind;
        const char* className;
        bool anchors;
        // Steps the body falls freely before the script adds the joint.
        int stepsBefore;
    };
    // Each kind runs twice: at once with default anchors, then with anchors after 10 steps. At
    // 0.02 s a step that is 0.2 s of falling, about 0.2 m, so the joint meets a body already in
    // motion.
    const Row rows[] = {
        { "spring", "SpringJoint2D", false, 0 },
        { "spring", "SpringJoint2D", true, 10 },
        { "distance", "DistanceJoint2D", false, 0 },
        { "distance", "DistanceJoint2D", true, 10 },
        { "hinge", "HingeJoint2D", false, 0 },
        { "hinge", "HingeJoint2D", true, 10 },
        { "slider", "SliderJoint2D", false, 0 },
        { "slider", "SliderJoint2D", true, 10 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.kind) + (row.anchors ? " with anchors" : "") + (row.stepsBefore != 0 ? " added later" : ""));
        Korva::GameObject& gameObject = MakeGameObject(row.kind);
        if (row.stepsBefore != 0)
        {
            ASSERT_EQ("body", Call2D("Joint2DCases", "AddBody", { WrapperOf(&gameObject) }));
        }
        for (int i = 0; i < row.stepsBefore; ++i)
            GetPhysics2DManager()->FixedUpdate();
        // A value type goes to the script call as the address of its value, unlike the two object
        // references beside it, so this local has to live until the call returns.
        MonoBoolean anchors = row.anchors ? 1 : 0;
        EXPECT_EQ(row.className, Call2D("Joint2DCases", "AddedByScript", { WrapperOf(&gameObject), mono_string_new(mono_domain_get(), row.kind), &anchors }));
        // The body came with the joint, as its requirement.
        Rigidbody2D* body = gameObject.GetComponentT<Rigidbody2D>();
        // Asked for by the base class, so one lookup serves all four kinds.
        Joint2D* joint = static_cast<Joint2D*>(gameObject.QueryComponentImplementation(kJoint2DClassID));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(joint, nullptr);
        ASSERT_NE(joint->GetJoint(), nullptr) << "the Box2D joint is built";
        // Read after the joint is added, so the earlier fall does not count against the 2 m
        // allowed below.
        const float heightAtAdd = body->GetBody()->GetPosition().y;
        // Two seconds, thrown sideways: a free body falls about 20 m and moves 10 m across; the
        // slider's axis is upright at its default angle, so its body only falls.
        body->GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        for (int i = 0; i < 100; ++i)
            GetPhysics2DManager()->FixedUpdate();
        // At 5 m/s for two seconds a free body would reach x = 10, so staying within 0.05 shows
        // that the slider took the sideways speed away.
        if (std::string(row.kind) == "slider")
            EXPECT_NEAR(body->GetBody()->GetPosition().x, 0.0f, 0.05f);
        else
            EXPECT_GT(body->GetBody()->GetPosition().y, heightAtAdd - 2.0f);
        // The components the script added go with their game object.
        m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), static_cast<Object*>(&gameObject)), m_Made.end());
        // The Transform is looked up through the game object, so this has to come before the
        // destruction.
        m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), static_cast<Object*>(gameObject.GetComponentT<Transform>())), m_Made.end());
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(Joint2DBindings, TheConnectionAndTheAnchorsReachTheLiveJoint)
{
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>("hinge", kHingeJoint2DClassID);
    Rigidbody2D* other = Add<Rigidbody2D>(MakeGameObject("other", Vector3f(5.0f, 0.0f, 0.0f)), kRigidbody2DClassID);
    EXPECT_EQ("none=null;connected=other;collide=true;anchor=(1,2);connectedAnchor=(-3,4);cleared=null",
        Call2D("Joint2DCases", "Connection", { WrapperOf(hinge), WrapperOf(other) }));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // The script's last step cleared the connection, so the other end is the ground body again and
    // not the body at x = 5.
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetPhysicsGroundBody());
    EXPECT_TRUE(hinge->GetJoint()->GetCollideConnected());
    // GetAnchorB answers in world space; at the ground body the connected anchor (-3, 4) comes
    // back unchanged.
    EXPECT_EQ(hinge->GetJoint()->GetAnchorB(), b2Vec2(-3.0f, 4.0f));
}

TEST_F(Joint2DBindings, RecordsAreClampedStoredAndSwitchTheirPartOn)
{
    SpringJoint2D* spring = AddJoint<SpringJoint2D>("spring", kSpringJoint2DClassID);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>("hinge", kHingeJoint2DClassID);
    SliderJoint2D* slider = AddJoint<SliderJoint2D>("slider", kSliderJoint2DClassID);
    // Both pairs of limits read back with the larger value first, 90 and -359.9999 or 5 and -5,
    // while the live joints below hold them in rising order.
    EXPECT_EQ("spring=0.005 1 0;hingeMotor=90 0;useMotor=true;hingeLimits=90 -359.9999;useLimits=true;angle=359.9999;"
              "sliderMotor=100 20;sliderLimits=5 -5;sliderUseLimits=false",
        Call2D("Joint2DCases", "Values", { WrapperOf(spring), WrapperOf(hinge), WrapperOf(slider) }));
    const b2RevoluteJoint& revolute = *static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    EXPECT_TRUE(revolute.IsMotorEnabled());
    // 90 degrees a second times pi / 180 is 1.5707964 radians a second, the unit Box2D works in.
    EXPECT_EQ(revolute.GetMotorSpeed(), 1.5707964f);
    EXPECT_EQ(revolute.GetMaxMotorTorque(), 0.0f);
    // Box2D requires the lower limit not to exceed the upper one, so the reversed pair has to be
    // put in order on its way there.
    EXPECT_LT(revolute.GetLowerLimit(), revolute.GetUpperLimit());
    const b2PrismaticJoint& prismatic = *static_cast<const b2PrismaticJoint*>(slider->GetJoint());
    EXPECT_FLOAT_EQ(prismatic.GetMotorSpeed(), 1.7453292f);
    EXPECT_EQ(prismatic.GetLowerLimit(), -5.0f);
    EXPECT_FALSE(prismatic.IsLimitEnabled());
}

TEST_F(Joint2DBindings, SetDistanceOffTheMainThreadRaisesAndChangesNothing)
{
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>("rope", kDistanceJoint2DClassID);
    // Started after the joint is made, so nothing logged while setting up counts towards the
    // single entry expected below.
    LogRecorder log;
    const std::string message = std::string("set_distance") + kMainThreadOnlyExplanation;
    EXPECT_EQ("set=System.ArgumentException(" + message + ");after=3", Call2D("Joint2DCases", "DistanceFromOtherThread", { WrapperOf(rope) }));
    EXPECT_EQ(rope->GetDistance(), 3.0f);
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // An ASSERT, because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, message + "\n");
    EXPECT_EQ(entries[0].mode, kError);
}

TEST_F(Joint2DBindings, EveryMemberOfADestroyedJointRaisesTheNullReferenceException)
{
    SpringJoint2D* spring = AddJoint<SpringJoint2D>("spring", kSpringJoint2DClassID);
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>("rope", kDistanceJoint2DClassID);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>("hinge", kHingeJoint2DClassID);
    SliderJoint2D* slider = AddJoint<SliderJoint2D>("slider", kSliderJoint2DClassID);
    std::vector<void*> wrappers = { WrapperOf(spring), WrapperOf(rope), WrapperOf(hinge), WrapperOf(slider) };
    // The wrappers were taken while the joints lived and outlast them, which is the state this
    // test needs.
    for (Object* joint : std::vector<Object*> { spring, rope, hinge, slider })
        DestroyNow(joint);
    // The tally equals the calls registered for the four classes, 10 + 6 + 12 + 14 = 42, plus
    // Joint2D's own four on each of the four joints, 16.
    EXPECT_EQ("58 of 58", Call2D("Joint2DCases", "OnDestroyedJoints", wrappers));
}

TEST_F(Joint2DBindings, TheValueRecordsAreTwoFloatsToTheRuntime)
{
    MonoImage* engine = BindingTestEnvironment::Manager().GetScriptImages()[MonoManager::kEngineAssembly];
    for (const char* name : { "JointMotor2D", "JointAngleLimits2D", "JointTranslationLimits2D" })
    {
        MonoClass* klass = mono_class_from_name(engine, "KorvaEngine", name);
        ASSERT_NE(klass, nullptr) << name;
        // An element size equal to the value size means no padding between records: two 4-byte
        // floats make 8.
        EXPECT_EQ(mono_class_array_element_size(klass), 8) << name;
        uint32_t alignment = 0;
        EXPECT_EQ(mono_class_value_size(klass, &alignment), 8) << name;
    }
    // The C++ structs have to be as large as the script ones checked above, since they cross the
    // internal calls by value.
    EXPECT_EQ(sizeof(JointMotor2D), 8u);
    EXPECT_EQ(sizeof(JointAngleLimits2D), 8u);
    EXPECT_EQ(sizeof(JointTranslationLimits2D), 8u);
}
