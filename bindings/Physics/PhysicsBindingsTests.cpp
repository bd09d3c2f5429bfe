// Tests of the Physics class as scripts use it: gravity across threads, the world's settings and
// where the kit keeps them, layer pairs out of range, the direction rule of the queries, overlaps,
// ignored collider pairs and the wrappers that fail their lookup; and the layout of the script
// RaycastHit that hits are copied into.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// Most tests here run a C# method of PhysicsCases through CallText, which gives back one text, so
// a single comparison covers all the values the script read.
class PhysicsBindings : public PhysicsBindingFixture
{
protected:
    // A unit box whose near face lies 4.5 along z from the origin.
    BoxCollider* BoxAhead() { return Add<BoxCollider>(MakeGameObject("Box", Vector3f(0.0f, 0.0f, 5.0f)), kBoxColliderClassID); }
};

// The kit settings the scripts change live in the process's one SDK: put back after the test.
class KitSettingsKept
{
public:
    // Must be constructed before the script call that changes the settings, since it saves
    // whatever the SDK holds at that moment.
    KitSettingsKept()
    {
        for (size_t i = 0; i < kCount; ++i)
            m_Values[i] = GetDynamicsSDK()->getParameter(kParameters[i]);
    }
    // Runs when the test's scope ends, so the values go back even after a failed expectation.
    ~KitSettingsKept()
    {
        for (size_t i = 0; i < kCount; ++i)
            GetDynamicsSDK()->setParameter(kParameters[i], m_Values[i]);
    }

private:
    static constexpr size_t kCount = 2;
    // m_Values[i] belongs to kParameters[i], and both loops run to kCount, so another setting
    // needs a new entry here and a larger count.
    static constexpr NxParameter kParameters[kCount] = { NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, NX_BOUNCE_THRESHOLD };
    float m_Values[kCount];
};
}

TEST_F(PhysicsBindings, GravityIsSetOnlyOnTheMainThreadAndReadOnAnyThread)
{
    // This set on the main thread is allowed. The -5 is what the other thread must read, and what
    // must remain after its own set is refused.
    m_Physics->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    LogRecorder log;
    // The refusal shows the same words twice: as the exception's message, and as a log entry with
    // a newline added.
    const std::string message = std::string("INTERNAL_set_gravity") + kMainThreadOnlyExplanation;
    EXPECT_EQ("set=System.ArgumentException(" + message + ");get=no exception;read=(0,-5,0);after=(0,-5,0)", CallText("PhysicsCases", "GravityFromOtherThread"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // Stops the test here unless there is exactly one entry, because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, message + "\n");
    EXPECT_EQ(entries[0].mode, kError);
    EXPECT_EQ(m_Physics->GetGravity(), Vector3f(0.0f, -5.0f, 0.0f));
}

TEST_F(PhysicsBindings, SettingsReadBackInTheScriptsTermsWhileTheKitKeepsItsOwn)
{
    KitSettingsKept kept;
    // The iteration count is clamped rather than refused: 0 reads back as 1 and 500 as 100.
    EXPECT_EQ("penaltyForce=0;iterations0=1;iterations500=100;sleepVelocity=0.5;bounceThreshold=2", CallText("PhysicsCases", "Settings"));
    // The kit holds the squared velocity, so the script's 0.5 is stored as 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(GetDynamicsSDK()->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.25f);
    // The kit's threshold has the opposite sign: the script's 2 is stored as -2.
    EXPECT_FLOAT_EQ(GetDynamicsSDK()->getParameter(NX_BOUNCE_THRESHOLD), -2.0f);
}

TEST_F(PhysicsBindings, LayersOutsideTheRangeAreLoggedAndChangeNothing)
{
    LogRecorder log;
    EXPECT_EQ("ignore=no exception;get=false", CallText("PhysicsCases", "LayersOutOfRange"));
    // An out-of-range layer throws nothing. Both calls return normally, the query with false, and
    // the log holds the same line twice.
    const std::vector<std::string> expected { "layer numbers must be between 0 and 32", "layer numbers must be between 0 and 32" };
    EXPECT_EQ(log.ErrorLines(), expected);
    // All 32 bits set: layer 3 still collides with every layer.
    EXPECT_EQ(m_Physics->GetLayerCollisionMask(3), 0xFFFFFFFFu);
}

TEST_F(PhysicsBindings, AZeroDirectionQueriesNothingAndClearsTheRecordsCollider)
{
    // With the box in place the first cast hits, so the false and null answers that follow come
    // from the direction and not from an empty scene.
    BoxAhead();
    // UnitQueryDirection refuses any length not above Vector3f::epsilon, so a tiny direction
    // counts as zero too. The queries for all hits then answer with an empty array, not null.
    EXPECT_EQ("ahead=true;aheadCollider=Box;raycast=false;raycastCollider=null;capsuleCast=false;capsuleCastCollider=null;"
              "test=false;belowEpsilon=false;raycastAll=RaycastHit[] 0;capsuleCastAll=0",
        CallText("PhysicsCases", "ZeroDirections"));
}

TEST_F(PhysicsBindings, ALongDirectionIsMadeUnitAndHitsOnOneColliderShareItsWrapper)
{
    BoxCollider* box = BoxAhead();
    // Without this check the last expectation would prove nothing, as the wrapper could have
    // existed before the casts.
    ASSERT_EQ(Scripting::GetCachedScriptingObject(box), nullptr) << "the first hit makes the wrapper";
    // Distances are in world units whatever the direction's length, because it is divided by its
    // length first. The box's centre is at z = 5 and its half size is 0.5, so the ray meets the
    // face at 4.5. The capsule travels only 4, since its surface touches before its centre gets
    // there.
    EXPECT_EQ("unit=true;long=true;distance=4.5;point=(0,0,4.5);normal=(0,0,-1);sameAsUnit=true;shortOfIt=false;"
              "capsuleDistance=4;allDistance=4.5;collider=Box;oneWrapper=true",
        CallText("PhysicsCases", "LongDirection"));
    EXPECT_NE(Scripting::GetCachedScriptingObject(box), nullptr);
}

TEST_F(PhysicsBindings, OverlapsAnswerWithColliderArraysEmptyWhereNothingIs)
{
    BoxAhead();
    // Far outside the box, while the second point is the box's own centre.
    Vector3f nowhere(100.0f, 100.0f, 100.0f);
    Vector3f somewhere(0.0f, 0.0f, 5.0f);
    EXPECT_EQ("none=Collider[] 0;found=Box;checkNowhere=false;checkSomewhere=true;checkCapsule=true", CallText("PhysicsCases", "Overlaps", { &nowhere, &somewhere }));
}

TEST_F(PhysicsBindings, IgnoreCollisionNeedsTwoLiveCollidersAndLooksEachUpByClass)
{
    BoxCollider* first = Add<BoxCollider>(MakeGameObject("First"), kBoxColliderClassID);
    BoxCollider* second = Add<BoxCollider>(MakeGameObject("Second", Vector3f(3.0f, 0.0f, 0.0f)), kBoxColliderClassID);
    Korva::GameObject& bodyObject = MakeGameObject("Body", Vector3f(6.0f, 0.0f, 0.0f));
    // This object has a body but no collider, so its instance ID names a live object of the wrong
    // class.
    Rigidbody* body = Add<Rigidbody>(bodyObject, kRigidbodyClassID);
    NxScene& scene = *GetDynamicsScene();
    // Value arguments are passed to the script by address, so assigning to this variable later
    // changes what the next call receives.
    uint8_t ignore = 1;
    const std::string nullReference = "System.NullReferenceException()";

    EXPECT_EQ(nullReference, CallText("PhysicsCases", "IgnoreCollision", { WrapperOf(first), nullptr, &ignore }));
    // A wrapper not bound yet whose instance ID names a body, not a collider.
    EXPECT_EQ(nullReference, CallText("PhysicsCases", "IgnoreCollision", { WrapperOf(first), UnboundWrapper("Collider", body->GetInstanceID()), &ignore }));
    // Neither refused call may leave a flag on the pair.
    EXPECT_EQ(scene.getShapePairFlags(*first->GetShape(), *second->GetShape()), 0u);

    // An unbound wrapper carrying a real collider's instance ID is accepted: the collider is found
    // by that ID.
    EXPECT_EQ("no exception", CallText("PhysicsCases", "IgnoreCollision", { UnboundWrapper("Collider", first->GetInstanceID()), WrapperOf(second), &ignore }));
    EXPECT_EQ(scene.getShapePairFlags(*first->GetShape(), *second->GetShape()), (NxU32)NX_IGNORE_PAIR);
    ignore = 0;
    EXPECT_EQ("no exception", CallText("PhysicsCases", "IgnoreCollision", { WrapperOf(first), WrapperOf(second), &ignore }));
    EXPECT_EQ(scene.getShapePairFlags(*first->GetShape(), *second->GetShape()), 0u);

    // From here both wrappers still lead to live colliders, but on inactive objects. That case is
    // logged as an error and throws nothing, unlike a null or wrong-class argument.
    first->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    second->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    LogRecorder log;
    EXPECT_EQ("no exception", CallText("PhysicsCases", "IgnoreCollision", { WrapperOf(first), WrapperOf(second), &ignore }));
    const std::vector<std::string> expected { "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision" };
    EXPECT_EQ(log.ErrorLines(), expected);
}

TEST_F(PhysicsBindings, TheScriptRaycastHitHasTheEnginesLayout)
{
    MonoClass* hitClass = BindingTestEnvironment::Manager().GetCommonClasses().raycastHit;
    ASSERT_NE(hitClass, nullptr);
    // ConvertNativeRaycastHitsToManaged returns null when these sizes differ, and otherwise copies
    // all the fields before the collider as one block of bytes.
    EXPECT_EQ(mono_class_array_element_size(hitClass), (int)sizeof(RaycastHit));
    // Field offsets of a value type count the object header that a boxed one would have.
    const int header = (int)sizeof(MonoObject);
    // Equal sizes alone would not reveal two swapped fields of the same type, such as point and
    // normal, so each offset is compared as well.
    const struct { const char* field; size_t offset; } fields[] = {
        { "m_Point", offsetof(RaycastHit, point) },
        { "m_Normal", offsetof(RaycastHit, normal) },
        { "m_FaceID", offsetof(RaycastHit, faceID) },
        { "m_Distance", offsetof(RaycastHit, distance) },
        { "m_UV", offsetof(RaycastHit, barycentricCoordinate) },
        { "m_Collider", offsetof(RaycastHit, collider) },
    };
    for (const auto& row : fields)
    {
        MonoClassField* field = mono_class_get_field_from_name(hitClass, row.field);
        ASSERT_NE(field, nullptr) << row.field;
        // For example, m_Normal follows the three floats of m_Point, so it must lie 12 bytes in
        // once the header is subtracted.
        EXPECT_EQ(mono_field_get_offset(field) - header, (int)row.offset) << row.field;
    }
}

TEST_F(PhysicsBindings, TheServiceGivesCollisionMessagesTheirScriptCollision)
{
    BoxCollider* box = BoxAhead();
    // The braces zero the rest of the record, so only the two collider slots carry data into the
    // conversion.
    Collision record {};
    record.collider[0] = box;
    record.collider[1] = box;
    MonoObject* collision = GetIPhysics()->ConvertContactToMono(&record);
    ASSERT_NE(collision, nullptr);
    // Compares the exact class, so an object of a derived class would fail too.
    EXPECT_EQ(mono_object_get_class(collision), BindingTestEnvironment::Manager().GetCommonClasses().collision);
}
