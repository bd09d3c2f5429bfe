// Tests of the 2D physics script API as scripts use it: the registration table's rows and their
// functions, the settings across threads, the three forms of the queries (with the collector run
// over the results), a rigid body without a body and one destroyed, the colliders' members, the
// points and paths of edges and polygons, primitives and their refusals, materials made from
// script, and the layout of the script RaycastHit2D.
#include "bindings/Physics2D/Physics2DBindingTestFixture.h"

#include <box2d/b2_fixture.h>

#include <string>
#include <vector>

#include "bindings/Physics2D/Physics2DBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// An empty subclass gives these tests a suite name of their own. The settings pointer, the object
// and wrapper helpers and Call2D, which runs a script case and returns its answer as text, come
// from the base fixture.
class Physics2DBindings : public Physics2DBindingFixture
{
};

// The rows of the registration table, numbered as scripts' internal calls are.
struct IcallRow
{
    // Shown in failure messages alone; the comparison goes by position in the array. It must
    // therefore equal the entry's index, or a failure would point the reader at the wrong row.
    int row;
    const char* className;
    // Spelled exactly as the script method is, with its INTERNAL_ or INTERNAL_CALL_ prefix where
    // it has one, because it is both joined into the registered name and used to look up the
    // method in the class.
    const char* member;
};

// The order here is part of what is tested: entry i is compared with registered row i, so a call
// added in the middle of the real table has to be added at the same place here and the later
// numbers moved up. The Rigidbody2D rows run from 28 to 56, which makes 29 members, the same
// number the destroyed-body test expects.
const IcallRow kRegisteredRows[] = {
    { 0, "Physics2D", "get_velocityIterations" }, { 1, "Physics2D", "set_velocityIterations" },
    { 2, "Physics2D", "get_positionIterations" }, { 3, "Physics2D", "set_positionIterations" },
    { 4, "Physics2D", "INTERNAL_get_gravity" }, { 5, "Physics2D", "INTERNAL_set_gravity" },
    { 6, "Physics2D", "get_raycastsHitTriggers" }, { 7, "Physics2D", "set_raycastsHitTriggers" },
    { 8, "Physics2D", "IgnoreLayerCollision" }, { 9, "Physics2D", "GetIgnoreLayerCollision" },
    { 10, "Physics2D", "INTERNAL_CALL_Internal_Linecast" }, { 11, "Physics2D", "INTERNAL_CALL_LinecastAll" },
    { 12, "Physics2D", "INTERNAL_CALL_LinecastNonAlloc" }, { 13, "Physics2D", "INTERNAL_CALL_Internal_Raycast" },
    { 14, "Physics2D", "INTERNAL_CALL_RaycastAll" }, { 15, "Physics2D", "INTERNAL_CALL_RaycastNonAlloc" },
    { 16, "Physics2D", "INTERNAL_CALL_Internal_GetRayIntersection" }, { 17, "Physics2D", "INTERNAL_CALL_GetRayIntersectionAll" },
    { 18, "Physics2D", "INTERNAL_CALL_GetRayIntersectionNonAlloc" }, { 19, "Physics2D", "INTERNAL_CALL_OverlapPoint" },
    { 20, "Physics2D", "INTERNAL_CALL_OverlapPointAll" }, { 21, "Physics2D", "INTERNAL_CALL_OverlapPointNonAlloc" },
    { 22, "Physics2D", "INTERNAL_CALL_OverlapCircle" }, { 23, "Physics2D", "INTERNAL_CALL_OverlapCircleAll" },
    { 24, "Physics2D", "INTERNAL_CALL_OverlapCircleNonAlloc" }, { 25, "Physics2D", "INTERNAL_CALL_OverlapArea" },
    { 26, "Physics2D", "INTERNAL_CALL_OverlapAreaAll" }, { 27, "Physics2D", "INTERNAL_CALL_OverlapAreaNonAlloc" },
    { 28, "Rigidbody2D", "INTERNAL_get_velocity" }, { 29, "Rigidbody2D", "INTERNAL_set_velocity" },
    { 30, "Rigidbody2D", "get_angularVelocity" }, { 31, "Rigidbody2D", "set_angularVelocity" },
    { 32, "Rigidbody2D", "get_drag" }, { 33, "Rigidbody2D", "set_drag" },
    { 34, "Rigidbody2D", "get_angularDrag" }, { 35, "Rigidbody2D", "set_angularDrag" },
    { 36, "Rigidbody2D", "get_gravityScale" }, { 37, "Rigidbody2D", "set_gravityScale" },
    { 38, "Rigidbody2D", "get_isKinematic" }, { 39, "Rigidbody2D", "set_isKinematic" },
    { 40, "Rigidbody2D", "get_fixedAngle" }, { 41, "Rigidbody2D", "set_fixedAngle" },
    { 42, "Rigidbody2D", "IsSleeping" }, { 43, "Rigidbody2D", "IsAwake" }, { 44, "Rigidbody2D", "Sleep" }, { 45, "Rigidbody2D", "WakeUp" },
    { 46, "Rigidbody2D", "get_interpolation" }, { 47, "Rigidbody2D", "set_interpolation" },
    { 48, "Rigidbody2D", "get_sleepMode" }, { 49, "Rigidbody2D", "set_sleepMode" },
    { 50, "Rigidbody2D", "get_collisionDetectionMode" }, { 51, "Rigidbody2D", "set_collisionDetectionMode" },
    { 52, "Rigidbody2D", "get_mass" }, { 53, "Rigidbody2D", "set_mass" },
    { 54, "Rigidbody2D", "INTERNAL_CALL_AddForce" }, { 55, "Rigidbody2D", "AddTorque" }, { 56, "Rigidbody2D", "INTERNAL_CALL_AddForceAtPosition" },
    { 57, "Collider2D", "get_isTrigger" }, { 58, "Collider2D", "set_isTrigger" }, { 59, "Collider2D", "get_attachedRigidbody" },
    { 60, "Collider2D", "get_shapeCount" }, { 61, "Collider2D", "INTERNAL_CALL_OverlapPoint" },
    { 62, "Collider2D", "get_sharedMaterial" }, { 63, "Collider2D", "set_sharedMaterial" },
    { 64, "CircleCollider2D", "INTERNAL_get_center" }, { 65, "CircleCollider2D", "INTERNAL_set_center" },
    { 66, "CircleCollider2D", "get_radius" }, { 67, "CircleCollider2D", "set_radius" },
    { 68, "BoxCollider2D", "INTERNAL_get_center" }, { 69, "BoxCollider2D", "INTERNAL_set_center" },
    { 70, "BoxCollider2D", "INTERNAL_get_size" }, { 71, "BoxCollider2D", "INTERNAL_set_size" },
    { 72, "EdgeCollider2D", "Reset" }, { 73, "EdgeCollider2D", "get_edgeCount" }, { 74, "EdgeCollider2D", "get_pointCount" },
    { 75, "EdgeCollider2D", "get_points" }, { 76, "EdgeCollider2D", "set_points" },
    { 77, "PolygonCollider2D", "get_points" }, { 78, "PolygonCollider2D", "set_points" }, { 79, "PolygonCollider2D", "GetPath" },
    { 80, "PolygonCollider2D", "SetPath" }, { 81, "PolygonCollider2D", "get_pathCount" }, { 82, "PolygonCollider2D", "set_pathCount" },
    { 83, "PolygonCollider2D", "GetTotalPointCount" }, { 84, "PolygonCollider2D", "INTERNAL_CALL_CreatePrimitive" },
    { 85, "Joint2D", "get_connectedBody" }, { 86, "Joint2D", "set_connectedBody" },
    { 87, "Joint2D", "get_collideConnected" }, { 88, "Joint2D", "set_collideConnected" },
    { 89, "SpringJoint2D", "INTERNAL_get_anchor" }, { 90, "SpringJoint2D", "INTERNAL_set_anchor" },
    { 91, "SpringJoint2D", "INTERNAL_get_connectedAnchor" }, { 92, "SpringJoint2D", "INTERNAL_set_connectedAnchor" },
    { 93, "SpringJoint2D", "get_distance" }, { 94, "SpringJoint2D", "set_distance" },
    { 95, "SpringJoint2D", "get_dampingRatio" }, { 96, "SpringJoint2D", "set_dampingRatio" },
    { 97, "SpringJoint2D", "get_frequency" }, { 98, "SpringJoint2D", "set_frequency" },
    { 99, "DistanceJoint2D", "INTERNAL_get_anchor" }, { 100, "DistanceJoint2D", "INTERNAL_set_anchor" },
    { 101, "DistanceJoint2D", "INTERNAL_get_connectedAnchor" }, { 102, "DistanceJoint2D", "INTERNAL_set_connectedAnchor" },
    { 103, "DistanceJoint2D", "get_distance" }, { 104, "DistanceJoint2D", "set_distance" },
    { 105, "HingeJoint2D", "INTERNAL_get_anchor" }, { 106, "HingeJoint2D", "INTERNAL_set_anchor" },
    { 107, "HingeJoint2D", "INTERNAL_get_connectedAnchor" }, { 108, "HingeJoint2D", "INTERNAL_set_connectedAnchor" },
    { 109, "HingeJoint2D", "get_useMotor" }, { 110, "HingeJoint2D", "set_useMotor" },
    { 111, "HingeJoint2D", "get_useLimits" }, { 112, "HingeJoint2D", "set_useLimits" },
    { 113, "HingeJoint2D", "get_motor" }, { 114, "HingeJoint2D", "set_motor" },
    { 115, "HingeJoint2D", "get_limits" }, { 116, "HingeJoint2D", "set_limits" },
    { 117, "SliderJoint2D", "INTERNAL_get_anchor" }, { 118, "SliderJoint2D", "INTERNAL_set_anchor" },
    { 119, "SliderJoint2D", "INTERNAL_get_connectedAnchor" }, { 120, "SliderJoint2D", "INTERNAL_set_connectedAnchor" },
    { 121, "SliderJoint2D", "get_angle" }, { 122, "SliderJoint2D", "set_angle" },
    { 123, "SliderJoint2D", "get_useMotor" }, { 124, "SliderJoint2D", "set_useMotor" },
    { 125, "SliderJoint2D", "get_useLimits" }, { 126, "SliderJoint2D", "set_useLimits" },
    { 127, "SliderJoint2D", "get_motor" }, { 128, "SliderJoint2D", "set_motor" },
    { 129, "SliderJoint2D", "get_limits" }, { 130, "SliderJoint2D", "set_limits" },
    { 131, "PhysicsMaterial2D", "Internal_Create" }, { 132, "PhysicsMaterial2D", "get_friction" },
    { 133, "PhysicsMaterial2D", "set_friction" }, { 134, "PhysicsMaterial2D", "get_bounciness" },
    { 135, "PhysicsMaterial2D", "set_bounciness" },
};
}

// Checks each row in three ways: its full name against the expected list, the presence of that
// class and method in the engine script assembly, and the function the runtime finds for the
// method. The last one catches two rows whose names are right but whose functions have been
// swapped.
TEST_F(Physics2DBindings, TheRowsRegisterInTableOrderEachWithItsMembersFunction)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    const size_t count = GetPhysics2DInternalCalls(&names, &functions);
    const size_t expected = sizeof(kRegisteredRows) / sizeof(kRegisteredRows[0]);
    // This has to stop the test and not just record a failure, since the loop runs to the
    // registered count and would read past the end of the expected list if the table were longer.
    ASSERT_EQ(count, expected);
    MonoImage* engine = BindingTestEnvironment::Manager().GetScriptImages()[MonoManager::kEngineAssembly];
    ASSERT_NE(engine, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        const IcallRow& row = kRegisteredRows[i];
        // The expected name is namespace, class and member joined, so row 28 must read
        // "KorvaEngine.Rigidbody2D::INTERNAL_get_velocity".
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.") + row.className + "::" + row.member) << "row " << row.row;
        MonoClass* klass = mono_class_from_name(engine, "KorvaEngine", row.className);
        ASSERT_NE(klass, nullptr) << row.className;
        // A parameter count of -1 makes Mono match by name whatever the number of parameters, so
        // the list needs no signatures.
        MonoMethod* method = mono_class_get_method_from_name(klass, row.member, -1);
        ASSERT_NE(method, nullptr) << "row " << row.row << " " << row.member;
        // Mono resolves the call from the method's own full name, so this follows the route a
        // script call takes and shows that the registration really happened, not just that the two
        // arrays agree.
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << "row " << row.row << " " << row.member;
    }
}

TEST_F(Physics2DBindings, VelocityIterationsAreReadOnAnyThreadAndSetOnlyOnTheMainThread)
{
    // Set from native code first, so the 12 read on the other thread, and the 12 still there after
    // the refused set, can be told apart from an untouched setting.
    m_Settings->SetVelocityIterations(12);
    LogRecorder log;
    // Built once because the same text is expected twice: as the message of the script exception
    // and, with a newline added, as the logged error.
    const std::string message = std::string("SetVelocityIterations") + kMainThreadOnlyExplanation;
    EXPECT_EQ("get=no exception;read=12;set=System.ArgumentException(" + message + ");after=12;positionIterations=1;gravity=(1,-2);ignored=true",
        Call2D("Physics2DCases", "IterationsFromOtherThread"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // Asserted before the entry is indexed. It also means that the read from the other thread and
    // the other settings the case touches log nothing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, message + "\n");
    EXPECT_EQ(entries[0].mode, kError);
    // Reads the gravity back from the native settings object, so the (1,-2) in the script's answer
    // can't come from a value held on the script side alone.
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(1.0f, -2.0f));
}

TEST_F(Physics2DBindings, EachQueryFormAnswersAndTheCallersArraysHoldLiveReferences)
{
    for (const float x : { 2.0f, 4.0f, 6.0f })
    {
        // The cast to int keeps the name short: to_string on the float 2.0f would give "2.000000",
        // and the expected answers say "box 2".
        const std::string name = "box " + std::to_string((int)x);
        Add<BoxCollider2D>(MakeGameObject(name.c_str(), Vector3f(x, 0.0f, 0.0f)), kBoxCollider2DClassID);
    }
    EXPECT_EQ("nonAlloc=2:box 2@0.15,box 4@0.35;lines=3:box 2@0.15,box 4@0.35,box 6@0.55;overlaps=3;overlapsFilled=true;"
              "empty=0;null=0;emptyOverlap=0;first=box 2@0.15;firstIsTrue=true;distance=1.5;miss=null@0;missIsTrue=false;"
              "all=3:box 2@0.15,box 4@0.35,box 6@0.55;noneAll=RaycastHit2D[] 0;line=box 6;point=box 4;circle=box 6;"
              "area=box 2,box 4;ray=box 4@10;rayAll=1;rayNonAlloc=1:box 4@0.5",
        Call2D("Physics2DCases", "QueryForms"));
    // With nothing under the query, the All forms still return an array of length 0 that a script
    // can loop over, while the single form returns null.
    EXPECT_EQ("points=Collider2D[] 0;circles=Collider2D[] 0;point=null", Call2D("Physics2DCases", "NothingToOverlap"));
}

TEST_F(Physics2DBindings, ABodyOnAnInactiveGameObjectIsAwakeAndADestroyedOneRaisesOnEveryMember)
{
    Korva::GameObject& inactive = MakeGameObject("inactive");
    Rigidbody2D* withoutBody = Add<Rigidbody2D>(inactive, kRigidbody2DClassID);
    inactive.Deactivate(kNormalDeactivate);
    // Confirms the precondition of the next check: after the deactivation the component still
    // exists but has no Box2D body behind it.
    ASSERT_EQ(withoutBody->GetBody(), nullptr);
    // With no body to ask, the members answer with fixed values instead of raising: awake, not
    // sleeping, zero velocity. Raising is kept for a component that is gone, as checked further
    // down.
    EXPECT_EQ("awake=true;sleeping=false;velocity=(0,0)", Call2D("Physics2DCases", "OnBodyWithoutBody", { WrapperOf(withoutBody) }));

    Rigidbody2D* live = Add<Rigidbody2D>(MakeGameObject("live"), kRigidbody2DClassID);
    EXPECT_EQ("velocity=(1,2);angularVelocity=90;mass=3;kinematic=true;interpolation=Extrapolate;continuous=Continuous;asleep=true;woken=true",
        Call2D("Physics2DCases", "BodyMembers", { WrapperOf(live) }));

    Rigidbody2D* gone = Add<Rigidbody2D>(MakeGameObject("gone"), kRigidbody2DClassID);
    // The wrapper has to be taken while the component is alive; after DestroyNow the native
    // pointer can no longer be used, and the wrapper is what a script would still be holding.
    MonoObject* goneWrapper = WrapperOf(gone);
    DestroyNow(gone);
    // The case answers with how many members raised out of how many it tried, so a new Rigidbody2D
    // member that joins the case changes both numbers.
    EXPECT_EQ("29 of 29", Call2D("Physics2DCases", "OnDestroyedBody", { goneWrapper }));
    // A wrapper not bound yet whose instance ID names a collider, not a body.
    BoxCollider2D* box = Add<BoxCollider2D>(MakeGameObject("box"), kBoxCollider2DClassID);
    // Here the ID does lead to a live object, but one of another class. Each member must refuse it
    // just as it refuses a destroyed body, or a collider would be used as a rigid body.
    EXPECT_EQ("29 of 29", Call2D("Physics2DCases", "OnDestroyedBody", { UnboundWrapper("Rigidbody2D", box->GetInstanceID()) }));
}

TEST_F(Physics2DBindings, ColliderMembersReachTheirShapes)
{
    Korva::GameObject& bodyObject = MakeGameObject("body");
    Rigidbody2D* body = Add<Rigidbody2D>(bodyObject, kRigidbody2DClassID);
    Korva::GameObject& child = MakeGameObject("child");
    // Parented before the collider is added, so that the box finds the body on its parent when it
    // is created. The circle has no such parent and stands for the static case, whose attached
    // body is null.
    child.GetComponentT<Transform>()->SetParent(bodyObject.GetComponentT<Transform>(), 0);
    BoxCollider2D* box = Add<BoxCollider2D>(child, kBoxCollider2DClassID);
    ASSERT_EQ(box->GetRigidbody(), body);
    CircleCollider2D* circle = Add<CircleCollider2D>(MakeGameObject("circle"), kCircleCollider2DClassID);
    EXPECT_EQ("attached=body;static=null;size=(0.0001,5);center=(0.5,0);radius=0.0001;overlap=true;trigger=true;shapes=1;disabledShapes=0",
        Call2D("Physics2DCases", "ColliderMembers", { WrapperOf(box), WrapperOf(circle) }));
    // Looks at the Box2D fixture itself to show that the trigger flag set from script got through
    // to the shape. The index relies on the circle still having a fixture when the script case
    // returns.
    EXPECT_TRUE(circle->GetFixtures()[0]->IsSensor());
}

TEST_F(Physics2DBindings, EdgePointsOfFewerThanTwoAreRefusedWithAnError)
{
    EdgeCollider2D* edge = Add<EdgeCollider2D>(MakeGameObject("edge"), kEdgeCollider2DClassID);
    LogRecorder log;
    // Three points joined in a row make two edges. Assigning one point and then null leaves those
    // three points in place, and Reset then replaces them with a single edge from (-0.5,0) to
    // (0.5,0).
    EXPECT_EQ("points=[(0,0) (1,1) (2,0)];edgeCount=2;pointCount=3;shapeCount=1;afterOne=[(0,0) (1,1) (2,0)];afterNull=3;"
              "reset=[(-0.5,0) (0.5,0)];shapesAfterReset=1",
        Call2D("Physics2DCases", "EdgePoints", { WrapperOf(edge) }));
    // One error for each refused assignment, the single point and the null; neither raises a
    // script exception.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>({ "Invalid points assigned to 2D edge collider.", "Invalid points assigned to 2D edge collider." }));
    EXPECT_EQ(edge->GetFixtures().size(), 2u) << "Reset keeps the shapes until the next build";
}

TEST_F(Physics2DBindings, PolygonPathsAreReadCheckedAndMadeAndEveryChangeBuilds)
{
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(MakeGameObject("polygon"), kPolygonCollider2DClassID);
    LogRecorder log;
    // With two paths the valid indices are 0 and 1, so reading path 2 or -1 raises. Path 1 has
    // three of the eight points in total, which leaves five for path 0. An empty set of points is
    // accepted and leaves no shapes, and the path set after that brings one back.
    EXPECT_EQ("pathCount=2;total=8;path1=[(5,0) (6,0) (5,1)];"
              "atCount=System.IndexOutOfRangeException(Path 2 does not exist.);atMinusOne=System.IndexOutOfRangeException(Path -1 does not exist.);"
              "points=[];emptyShapes=0;madePath=1;madeShapes=1;afterBadIndex=1;negative=0;fromPoints=1 1",
        Call2D("Physics2DCases", "PolygonPaths", { WrapperOf(polygon) }));
    // A bad index is handled differently on the two sides: reading a path raises an exception,
    // while setting one logs this error and leaves the path count at 1. The failed reads add no
    // line here.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>({ "Failed setting path. Index is out of bounds." }));
}

TEST_F(Physics2DBindings, PrimitivesBuildAndRefuseTooFewSidesAndFlatScales)
{
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(MakeGameObject("polygon"), kPolygonCollider2DClassID);
    LogRecorder log;
    // The four corners start at the top and go clockwise by quarter turns, reaching 1 along x and
    // 2 along y: (0,2), (1,0), (0,-2), (-1,0). The final 4 is the point count after the refused
    // calls, which shows that they left the square alone.
    EXPECT_EQ("square=[(0,2) (1,0) (0,-2) (-1,0)];unchanged=4", Call2D("Physics2DCases", "Primitives", { WrapperOf(polygon) }));
    // The messages are compared in order: one refusal for the number of sides, then two for the
    // scale.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>({ "Cannot create a 2D polygon primitive collider with less than two sides.",
                                    "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.",
                                    "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero." }));
    EXPECT_EQ(polygon->GetFixtures().size(), 1u);
}

TEST_F(Physics2DBindings, AMaterialMadeFromScriptStartsAtItsDefaultsAndReachesShapesAtTheNextBuild)
{
    CircleCollider2D* circle = Add<CircleCollider2D>(MakeGameObject("circle"), kCircleCollider2DClassID);
    // Asserted because the first fixture is indexed several times below.
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ("friction=0.4;bounciness=0;name=Ice;clamped=0,1;before=null;shared=Ice", Call2D("Physics2DCases", "Materials", { WrapperOf(circle) }));
    // A Box2D fixture holds its own copy of friction and restitution, taken when it is created.
    // Assigning a material therefore leaves the existing fixture at 0.4, although the material's
    // friction is 0 by now.
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetFriction(), 0.4f) << "the live shape keeps its friction";
    // Building the collider again makes a new fixture from the assigned material, which then has
    // the clamped values the script reported: friction 0 and bounciness 1. The fixture is fetched
    // anew afterwards because the old one is replaced.
    circle->RecreateCollider(nullptr);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetRestitution(), 1.0f);
    PhysicsMaterial2D* material = circle->GetMaterial();
    ASSERT_NE(material, nullptr);
    // The script case created this material, so the test reaches it through the circle and
    // destroys it once the last check that needs it is done.
    DestroyNow(material);
}

TEST_F(Physics2DBindings, TheScriptRaycastHit2DHasTheEnginesLayout)
{
    const CommonScriptingClasses& common = BindingTestEnvironment::Manager().GetCommonClasses();
    ASSERT_NE(common.raycastHit2D, nullptr);
    // Two vectors of 8 bytes, a 4-byte fraction, 4 bytes of padding and an 8-byte reference make 8
    // + 8 + 4 + 4 + 8 = 32. This holds for 64-bit pointers; a field added on one side alone would
    // shift each later element of a result array.
    EXPECT_EQ(mono_class_array_element_size(common.raycastHit2D), 32);
    // Mono gives the field offsets of a value type as if it were boxed, with the object header in
    // front. Taking the header off gives the offset inside the bare struct: with a 16-byte header,
    // m_Normal is reported at 24 and lies at 8.
    const int header = (int)sizeof(MonoObject);
    const struct
    {
        const char* field;
        int offset;
    } rows[] = { { "m_Point", 0 }, { "m_Normal", 8 }, { "m_Fraction", 16 }, { "m_Collider", 24 } };
    for (const auto& row : rows)
    {
        MonoClassField* field = mono_class_get_field_from_name(common.raycastHit2D, row.field);
        ASSERT_NE(field, nullptr) << row.field;
        EXPECT_EQ((int)mono_field_get_offset(field) - header, row.offset) << row.field;
    }
}
