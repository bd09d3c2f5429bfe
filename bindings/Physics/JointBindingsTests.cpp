// Tests of the joints as scripts use them: the connected body (null, destroyed, not a body), the
// hinge motor's ten bytes and 16-bit switch, stored limits and motions read back as set, the
// configurable joint's rebuild on swapping bodies, destroyed joints and the value types' layouts.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include <cstring>

#include "External/PhysicsKit/NxJoint.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "bindings/Physics/JointBindings.h"
#include "bindings/Physics/PhysicsBindingFunctions.h"

namespace
{
// The tests share two builders that go in a fixed order: MakeBody first gives an object with a
// collider and a body, then AddJoint puts a joint on that same object.
class JointBindings : public PhysicsBindingFixture
{
protected:
    // The collider goes on before the body. Only the body is returned; AddJoint gets back to the
    // object through GetGameObjectPtr.
    Rigidbody* MakeBody(const char* name, const Vector3f& position)
    {
        Korva::GameObject& gameObject = MakeGameObject(name, position);
        Add<SphereCollider>(gameObject, kSphereColliderClassID);
        return Add<Rigidbody>(gameObject, kRigidbodyClassID);
    }

    // Added as a game adds it: on the game object, reset there, then woken.
    template<class T>
    T* AddJoint(Rigidbody& body, int classID)
    {
        // T and classID are given separately, so the caller has to keep them matching, as in
        // AddJoint<HingeJoint> with kHingeJointClassID.
        T* joint = Add<T>(*body.GetGameObjectPtr(), classID);
        joint->Reset();
        joint->AwakeFromLoad(kAwakeDefault);
        return joint;
    }
};
}

// One hinge is taken through the cases in turn, so each step starts from the connection the step
// before it left behind.
TEST_F(JointBindings, TheConnectedBodyReadsNullForNoneForAGoneBodyAndForAnObjectThatIsNoBody)
{
    Rigidbody* own = MakeBody("Own", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBody("Other", Vector3f(2.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddJoint<HingeJoint>(*own, kHingeJointClassID);

    EXPECT_EQ("Other", CallText("JointCases", "ConnectTo", { WrapperOf(hinge), WrapperOf(other) }));
    // The native ID is checked besides the text, because a reference that reads null in the script
    // can still hold an ID, as the box case below shows.
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ("null", CallText("JointCases", "ConnectTo", { WrapperOf(hinge), nullptr }));
    // ID 0 is the empty reference: connecting null must clear the stored ID, not leave the other
    // body's in place.
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), 0);

    // A run-time body (negative ID) that is gone is not looked for on disk.
    CallText("JointCases", "ConnectTo", { WrapperOf(hinge), WrapperOf(other) });
    // Guards the premise of this case: if the ID were not negative, the test would stop here and
    // not go on to check something else.
    ASSERT_LT(other->GetInstanceID(), 0);
    // The pointer in other dangles from here on, so the checks that follow go through the hinge
    // alone.
    DestroyNow(other);
    EXPECT_EQ("null", CallText("JointCases", "ConnectedBody", { WrapperOf(hinge) }));

    // A wrapper whose ID names a box collider is stored as it comes, reads null and holds to the world.
    BoxCollider* box = Add<BoxCollider>(MakeGameObject("Box", Vector3f(0.0f, 5.0f, 0.0f)), kBoxColliderClassID);
    // UnboundWrapper pairs the script class Rigidbody with the box's ID, so the setter gets an
    // object of the right script type whose ID leads to something else.
    EXPECT_EQ("null", CallText("JointCases", "ConnectTo", { WrapperOf(hinge), UnboundWrapper("Rigidbody", box->GetInstanceID()) }));
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), box->GetInstanceID());
    // ASSERT and not EXPECT, because getActors is called through this pointer below.
    ASSERT_NE(hinge->GetJoint(), nullptr);
    NxActor* first = nullptr;
    NxActor* second = nullptr;
    hinge->GetJoint()->getActors(&first, &second);
    // A null actor stands for the world, and it may sit in either slot.
    EXPECT_TRUE(first == nullptr || second == nullptr);
}

TEST_F(JointBindings, AnInactiveHingeReadsNoMotionAndLimitsReadBackAsSetBeyondAFullTurn)
{
    HingeJoint* hinge = AddJoint<HingeJoint>(*MakeBody("Own", Vector3f(0.0f, 0.0f, 0.0f)), kHingeJointClassID);
    // The hinge stays inactive for the rest of the test, so the limits below are also set and read
    // without an active hinge.
    hinge->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ("velocity=0;angle=0", CallText("JointCases", "HingeState", { WrapperOf(hinge) }));

    // Numbers go to CallText by address, script objects as their wrappers.
    float min = -400.0f;
    float max = 720.0f;
    // 720 is two full turns; it must come back as 720, neither clamped to 360 nor wrapped to 0.
    EXPECT_EQ("-400,0.25,0.5,720,0.75,1", CallText("JointCases", "SetLimits", { WrapperOf(hinge), &min, &max }));
}

TEST_F(JointBindings, TheMotorCrossesInTenBytesWithItsSwitchSignExtended)
{
    HingeJoint* hinge = AddJoint<HingeJoint>(*MakeBody("Own", Vector3f(0.0f, 0.0f, 0.0f)), kHingeJointClassID);
    ScriptHingeJoint self(WrapperOf(hinge));
    // Pairs the 16 bits a script sends with the 32-bit value the native motor must hold. 0xFFFF is
    // -1 as int16_t and must widen to -1, not to 65535.
    struct Case
    {
        // Unsigned, because 0xFFFF in braces would be a narrowing error for an int16_t.
        uint16_t freeSpinBits;
        int32_t stored;
    };
    for (const Case& c : { Case { 0xFFFF, -1 }, Case { 0, 0 }, Case { 1, 1 } })
    {
        // Filled by offset (0, 4 and 8) and not through MonoJointMotor's fields, so the test pins
        // the layout independently of the struct's definition.
        unsigned char in[10];
        float velocity = 90.0f;
        float force = 5.0f;
        std::memcpy(in, &velocity, 4);
        std::memcpy(in + 4, &force, 4);
        std::memcpy(in + 8, &c.freeSpinBits, 2);
        HingeJoint_CUSTOM_INTERNAL_set_motor(self, reinterpret_cast<const MonoJointMotor*>(in));
        EXPECT_EQ(hinge->GetMotor().freeSpin, c.stored);
        EXPECT_FLOAT_EQ(hinge->GetMotor().targetVelocity, 90.0f);
        EXPECT_FLOAT_EQ(hinge->GetMotor().force, 5.0f);

        // Six bytes longer than the motor and filled with a marker: a getter that wrote a 32-bit
        // switch would change bytes 10 and 11.
        unsigned char out[16];
        std::memset(out, 0xAB, sizeof(out));
        HingeJoint_CUSTOM_INTERNAL_get_motor(self, reinterpret_cast<MonoJointMotor*>(out));
        EXPECT_EQ(0, std::memcmp(out, in, 10)) << c.freeSpinBits;
        for (int i = 10; i < 16; ++i)
            EXPECT_EQ(out[i], 0xAB) << "byte " << i << " was written";
    }
}

TEST_F(JointBindings, ConfigurableSettingsReadBackAsStoredAndSwappingTheSameValueRebuilds)
{
    Rigidbody* own = MakeBody("Own", Vector3f(0.0f, 0.0f, 0.0f));
    ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(*own, kConfigurableJointClassID);
    ASSERT_NE(joint->GetJoint(), nullptr);
    int mark = 0;
    // Replaces the kit joint's back pointer with a marker. A rebuilt kit joint points to its
    // component again, so the marker tells an untouched joint from a new one.
    joint->GetJoint()->userData = &mark;
    // The flag still reads false afterwards, so the rebuild checked next comes from the set itself
    // and not from a changed value.
    EXPECT_EQ("false", CallText("JointCases", "SwapBodies", { WrapperOf(joint) }));
    // The kit joint is fetched again, since a pointer kept from before the swap would belong to
    // the replaced one.
    ASSERT_NE(joint->GetJoint(), nullptr);
    EXPECT_EQ(joint->GetJoint()->userData, joint);

    // Stored as they come; the kit refuses motion 7 when the joint is rebuilt from it.
    EXPECT_EQ("low=40;lowBounciness=0.5;high=10", CallText("JointCases", "AngularXLimits", { WrapperOf(joint) }));
    EXPECT_EQ("x=7;angularZ=2", CallText("JointCases", "Motions", { WrapperOf(joint) }));
    EXPECT_EQ(joint->GetXMotion(), 7);

    // Without a kit joint the target rotation is kept as it comes.
    joint->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    ASSERT_EQ(joint->GetJoint(), nullptr);
    // A quaternion of length 2: normalising it on the way in would give 0,1,0,0 and fail the
    // comparison.
    float q[4] = { 0.0f, 2.0f, 0.0f, 0.0f };
    EXPECT_EQ("0,2,0,0", CallText("JointCases", "TargetRotation", { WrapperOf(joint), &q[0], &q[1], &q[2], &q[3] }));
}

TEST_F(JointBindings, ADestroyedJointRaisesANullReferenceAndAnotherThreadIsRefused)
{
    Rigidbody* own = MakeBody("Own", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddJoint<HingeJoint>(*own, kHingeJointClassID);
    EXPECT_EQ("System.ArgumentException(" + std::string("set_useSpring") + kMainThreadOnlyExplanation + ")",
        CallText("JointCases", "FromOtherThread", { WrapperOf(hinge) }));
    // The refusal has to come before the setter runs, so the hinge must be unchanged.
    EXPECT_FALSE(hinge->GetUseSpring());

    ConfigurableJoint* configurable = AddJoint<ConfigurableJoint>(*MakeBody("Other", Vector3f(3.0f, 0.0f, 0.0f)), kConfigurableJointClassID);
    // Both wrappers are taken while the joints are alive, because WrapperOf starts from the native
    // pointer, which is gone after DestroyNow.
    MonoObject* hingeWrapper = WrapperOf(hinge);
    MonoObject* configurableWrapper = WrapperOf(configurable);
    DestroyNow(hinge);
    DestroyNow(configurable);
    EXPECT_EQ("useMotor=System.NullReferenceException();limits=System.NullReferenceException();"
              "xMotion=System.NullReferenceException();breakForce=System.NullReferenceException()",
        CallText("JointCases", "DestroyedJoint", { hingeWrapper, configurableWrapper, hingeWrapper }));
}

TEST_F(JointBindings, TheScriptValueTypesHaveTheEngineLayouts)
{
    // Each entry is a size followed by name@offset. The motor is 4 + 4 + 2 = 10 with no tail
    // padding. The bindings take pointers to these structs, so a moved field would be read from
    // the wrong place.
    EXPECT_EQ("JointMotor:10,m_TargetVelocity@0,m_Force@4,m_FreeSpin@8;"
              "JointSpring:12,spring@0,damper@4,targetPosition@8;"
              "JointLimits:24,min@0,minBounce@4,minHardness@8,max@12,maxBounce@16,maxHardness@20;"
              "SoftJointLimit:16,m_Limit@0,m_Bounciness@4,m_Spring@8,m_Damper@12;"
              "JointDrive:16,m_Mode@0,m_PositionSpring@4,m_PositionDamper@8,m_MaximumForce@12",
        CallText("JointCases", "Layouts"));
}
