// Tests of the navigation script API as scripts use it: the three registration tables and their
// functions, the static queries on a level's mesh and without one, paths and their corners, the
// agent unplaced, placed, destroyed and called from another thread, and an agent on a dynamic
// off-mesh link reading the link's component.
#include "bindings/NavMesh/NavMeshBindingTestFixture.h"

#include <string>
#include <vector>

#include "bindings/NavMesh/NavMeshBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
// These tests drive the navigation internal calls through script methods that return one text, in
// which each result is a name=value pair. A test binds a level mesh or leaves it out, adds native
// components, passes their script wrappers to Call and compares the whole text. Native getters and
// the recorded log then confirm what the script did to the component. The order matters: the mesh
// is bound before agents and links are added, and the log recorder starts just before the call
// whose messages are wanted.
class NavMeshBindings : public NavMeshBindingFixture
{
};

// One expected row. The class name carries no namespace, because the lookup passes the namespace
// on its own and the name check puts "KorvaEngine." in front.
struct NavMeshIcallRow
{
    const char* className;
    const char* member;
};

// The position in this list is part of the expectation: row i is compared with row i of the
// registered table. An internal call added or moved in the table needs the same change here. The
// off-mesh link classes share this table with the static queries, so their rows follow those of
// NavMesh.
const NavMeshIcallRow kNavMeshRows[] = {
    { "NavMesh", "INTERNAL_CALL_Raycast" }, { "NavMesh", "INTERNAL_CALL_CalculatePathInternal" },
    { "NavMesh", "INTERNAL_CALL_FindClosestEdge" }, { "NavMesh", "INTERNAL_CALL_SamplePosition" },
    { "NavMesh", "SetLayerCost" }, { "NavMesh", "GetLayerCost" },
    { "NavMesh", "GetNavMeshLayerFromName" }, { "NavMesh", "TriangulateInternal" },
    { "NavMesh", "Triangulate" }, { "NavMesh", "AddOffMeshLinks" },
    { "NavMesh", "RestoreNavMesh" }, { "OffMeshLink", "get_activated" },
    { "OffMeshLink", "set_activated" }, { "OffMeshLink", "get_occupied" },
    { "OffMeshLink", "get_costOverride" }, { "OffMeshLink", "set_costOverride" },
    { "OffMeshLink", "get_biDirectional" }, { "OffMeshLink", "set_biDirectional" },
    { "OffMeshLink", "UpdatePositions" }, { "OffMeshLink", "get_navMeshLayer" },
    { "OffMeshLink", "set_navMeshLayer" }, { "OffMeshLink", "get_autoUpdatePositions" },
    { "OffMeshLink", "set_autoUpdatePositions" }, { "OffMeshLink", "get_startTransform" },
    { "OffMeshLink", "set_startTransform" }, { "OffMeshLink", "get_endTransform" },
    { "OffMeshLink", "set_endTransform" }, { "OffMeshLinkData", "GetOffMeshLinkInternal" },
};

// The constructor is itself an internal call, so it is listed under its metadata name ".ctor".
const NavMeshIcallRow kNavMeshPathRows[] = {
    { "NavMeshPath", ".ctor" }, { "NavMeshPath", "DestroyNavMeshPath" },
    { "NavMeshPath", "CalculateCornersInternal" }, { "NavMeshPath", "ClearCornersInternal" },
    { "NavMeshPath", "get_status" },
};

// Names are those of the metadata, not the ones scripts write: the destination property, for
// instance, appears as INTERNAL_get_destination and INTERNAL_set_destination, while a float
// property such as speed keeps plain get_ and set_ names.
const NavMeshIcallRow kNavMeshAgentRows[] = {
    { "NavMeshAgent", "INTERNAL_CALL_SetDestination" }, { "NavMeshAgent", "INTERNAL_get_destination" },
    { "NavMeshAgent", "INTERNAL_set_destination" }, { "NavMeshAgent", "get_stoppingDistance" },
    { "NavMeshAgent", "set_stoppingDistance" }, { "NavMeshAgent", "INTERNAL_get_velocity" },
    { "NavMeshAgent", "INTERNAL_set_velocity" }, { "NavMeshAgent", "INTERNAL_get_nextPosition" },
    { "NavMeshAgent", "INTERNAL_set_nextPosition" }, { "NavMeshAgent", "INTERNAL_get_steeringTarget" },
    { "NavMeshAgent", "INTERNAL_get_desiredVelocity" }, { "NavMeshAgent", "get_remainingDistance" },
    { "NavMeshAgent", "get_baseOffset" }, { "NavMeshAgent", "set_baseOffset" },
    { "NavMeshAgent", "get_isOnOffMeshLink" }, { "NavMeshAgent", "ActivateCurrentOffMeshLink" },
    { "NavMeshAgent", "GetCurrentOffMeshLinkDataInternal" }, { "NavMeshAgent", "GetNextOffMeshLinkDataInternal" },
    { "NavMeshAgent", "CompleteOffMeshLink" }, { "NavMeshAgent", "get_autoTraverseOffMeshLink" },
    { "NavMeshAgent", "set_autoTraverseOffMeshLink" }, { "NavMeshAgent", "get_autoBraking" },
    { "NavMeshAgent", "set_autoBraking" }, { "NavMeshAgent", "get_autoRepath" },
    { "NavMeshAgent", "set_autoRepath" }, { "NavMeshAgent", "get_hasPath" },
    { "NavMeshAgent", "get_pathPending" }, { "NavMeshAgent", "get_isPathStale" },
    { "NavMeshAgent", "get_pathStatus" }, { "NavMeshAgent", "INTERNAL_get_pathEndPosition" },
    { "NavMeshAgent", "INTERNAL_CALL_Warp" }, { "NavMeshAgent", "INTERNAL_CALL_Move" },
    { "NavMeshAgent", "Stop" }, { "NavMeshAgent", "Resume" },
    { "NavMeshAgent", "ResetPath" }, { "NavMeshAgent", "SetPath" },
    { "NavMeshAgent", "CopyPathTo" }, { "NavMeshAgent", "FindClosestEdge" },
    { "NavMeshAgent", "INTERNAL_CALL_Raycast" }, { "NavMeshAgent", "INTERNAL_CALL_CalculatePathInternal" },
    { "NavMeshAgent", "SamplePathPosition" }, { "NavMeshAgent", "SetLayerCost" },
    { "NavMeshAgent", "GetLayerCost" }, { "NavMeshAgent", "get_walkableMask" },
    { "NavMeshAgent", "set_walkableMask" }, { "NavMeshAgent", "get_speed" },
    { "NavMeshAgent", "set_speed" }, { "NavMeshAgent", "get_angularSpeed" },
    { "NavMeshAgent", "set_angularSpeed" }, { "NavMeshAgent", "get_acceleration" },
    { "NavMeshAgent", "set_acceleration" }, { "NavMeshAgent", "get_updatePosition" },
    { "NavMeshAgent", "set_updatePosition" }, { "NavMeshAgent", "get_updateRotation" },
    { "NavMeshAgent", "set_updateRotation" }, { "NavMeshAgent", "get_radius" },
    { "NavMeshAgent", "set_radius" }, { "NavMeshAgent", "get_height" },
    { "NavMeshAgent", "set_height" }, { "NavMeshAgent", "get_obstacleAvoidanceType" },
    { "NavMeshAgent", "set_obstacleAvoidanceType" }, { "NavMeshAgent", "get_avoidancePriority" },
    { "NavMeshAgent", "set_avoidancePriority" },
};

// MethodImplAttributes.InternalCall of the metadata tables.
const uint32_t kNavMeshInternalCallImplementation = 0x1000;

// The internal call of that name in the engine assembly's class (overloads that are script code
// are passed over).
MonoMethod* NavMeshInternalCallMethod(const NavMeshIcallRow& row)
{
    // A missing engine image gives a null class, the loop below then never runs, and the caller
    // sees the same null as for an unknown member.
    MonoImage* engine = BindingTestEnvironment::Manager().GetScriptImages()[MonoManager::kEngineAssembly];
    MonoClass* klass = engine != nullptr ? mono_class_from_name(engine, "KorvaEngine", row.className) : nullptr;
    // Mono keeps its place in the method list through this pointer, which has to start as null for
    // the walk to begin at the first method.
    void* iterator = nullptr;
    while (MonoMethod* method = klass != nullptr ? mono_class_get_methods(klass, &iterator) : nullptr)
    {
        uint32_t implementationFlags = 0;
        mono_method_get_flags(method, &implementationFlags);
        // The implementation flags come back through the pointer argument of
        // mono_method_get_flags, not as its return value. The first match wins, so two internal
        // calls with one name in a class could not be told apart here.
        if (std::string(mono_method_get_name(method)) == row.member && (implementationFlags & kNavMeshInternalCallImplementation) != 0)
            return method;
    }
    return nullptr;
}

// The row count N is deduced from the expected array, so no separate number has to be kept in
// step. The fatal assertions leave only this helper, not the test that calls it, so a mismatch in
// one table still lets the next one be checked.
template<size_t N>
void ExpectNavMeshTable(const NavMeshIcallRow (&rows)[N], size_t (*table)(const char* const**, const void* const**))
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    // This is fatal because the loop indexes the registered arrays up to N, and a shorter table
    // would be read past its end.
    ASSERT_EQ(table(&names, &functions), N);
    for (size_t i = 0; i < N; ++i)
    {
        // The first static row, for example, must read
        // "KorvaEngine.NavMesh::INTERNAL_CALL_Raycast".
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.") + rows[i].className + "::" + rows[i].member) << "row " << i;
        MonoMethod* method = NavMeshInternalCallMethod(rows[i]);
        ASSERT_NE(method, nullptr) << "row " << i << " " << rows[i].member;
        // Mono resolves the method from its own class and name to the pointer it was given at
        // registration. Equality therefore shows that the script declaration finds this row, which
        // comparing the two arrays alone would not.
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << "row " << i << " " << rows[i].member;
    }
}
}

TEST_F(NavMeshBindings, TheThreeTablesRegisterInOrderEachRowWithItsMembersFunction)
{
    ExpectNavMeshTable(kNavMeshRows, &GetNavMeshInternalCalls);
    ExpectNavMeshTable(kNavMeshPathRows, &GetNavMeshPathInternalCalls);
    ExpectNavMeshTable(kNavMeshAgentRows, &GetNavMeshAgentInternalCalls);
}

TEST_F(NavMeshBindings, StaticQueriesAnswerOnTheLevelsMesh)
{
    BindLevel(MakeNavMeshQuadGridSet());
    // The expected numbers agree with each other. The ray stops at the border x = 4 after 3.5
    // units, which fits a start at x = 0.5, and the normal (-1,0,0) points back into the mesh. The
    // triangulation has 96 indices, three for each of 32 triangles. Clearing the corners leaves
    // the status at PathComplete, because ClearCornersInternal sets only the polygon count to 0.
    EXPECT_EQ(Call("StaticQueries"),
        "near=false;nearHit=(inf,inf,inf) (0,0,0) inf 0 false;within=true;withinHit=(1.5,0,1.5) (0,0,0) 0.5 1 true;"
        "ray=true;rayHit=(4,0,0.5) (-1,0,0) 3.5 0 true;edge=true;edgeHit=(1.5,0,0) (0,0,1) 0.25 0 true;"
        "newStatus=PathInvalid;path=true;status=PathComplete;corners=[(0.5,0,0.5) (3.5,0,3.5)];cleared=0;clearedStatus=PathComplete;"
        "nowhere=false;nullPath=false;triangulation=64/96/32;triangulate=64/96;cost=2.5;jump=2");
}

TEST_F(NavMeshBindings, WithoutALevelMeshEveryQueryHasItsNoResultValue)
{
    // No level is bound in this test. A missed sample is still a filled-in hit, with infinite
    // position and distance, and the corners come back as an empty array rather than null.
    EXPECT_EQ(Call("NoMesh"), "sample=false;sampleHit=(inf,inf,inf) (0,0,0) inf 0 false;ray=false;edge=false;path=false;status=PathInvalid;corners=0;"
                              "triangulation=0/0/0;untouched=2");
}

TEST_F(NavMeshBindings, CornersOfLongPathsComeWholeOnTheStackAndOnTheHeap)
{
    // Paths of 163 polygons and fewer keep their corners on the stack, longer ones on the heap.
    BindLevel(MakeNavMeshPictureSet({ std::string(200, '#') }));
    // The rows stand on both sides of the limit. 163 polygons need 165 corners of 12 bytes plus 15
    // for alignment, 1995 bytes, which fits in 1999; 164 polygons need 2007 and go to the heap.
    // The strip is straight, so each path has just two corners, the last at length minus 0.5.
    const struct
    {
        float length;
        const char* corners;
    } rows[] = {
        { 163.0f, "True:PathComplete:[(0.5,0,0.5) (162.5,0,0.5)]" },
        { 164.0f, "True:PathComplete:[(0.5,0,0.5) (163.5,0,0.5)]" },
        { 200.0f, "True:PathComplete:[(0.5,0,0.5) (199.5,0,0.5)]" },
    };
    // The loop copies each row, which drops the const of the array and gives the argument list a
    // plain float pointer that stays valid during the call.
    for (auto row : rows)
        EXPECT_EQ(Call("Corners", { &row.length }), row.corners) << row.length;
}

TEST_F(NavMeshBindings, AnUnplacedAgentLogsAndAnswersItsDefaults)
{
    // No mesh is bound before the agent is added, and this is what leaves it unplaced.
    NavMeshAgent* agent = AddTo<NavMeshAgent>(MakeObject("unplaced", Vector3f(0.5f, 0.0f, 0.5f)), kNavMeshAgentClassID);
    LogRecorder log;
    EXPECT_EQ(Call("UnplacedAgent", { WrapperOf(agent) }),
        "destination=no exception;calculate=false;current=False/False/LinkTypeManual/(0,0,0)/(0,0,0)/null;next=False/(0,0,0);copied=PathInvalid/0;sample=false");
    // Three calls log, in the order the script makes them. The messages name the native operation,
    // so the script's path calculation shows up as "CalculatePolygonPath". Reading the link data
    // and copying the path add no line.
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> {
        "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.",
        "\"CalculatePolygonPath\" can only be called on an active agent that has been placed on a NavMesh.",
        "\"SamplePathPosition\" can only be called on an active agent that has been placed on a NavMesh.",
    }));
}

TEST_F(NavMeshBindings, APlacedAgentTakesPathsAndRefusesANullOneBeforeTouchingItsOwn)
{
    BindLevel(MakeNavMeshQuadGridSet());
    NavMeshAgent* agent = AddTo<NavMeshAgent>(MakeObject("placed", Vector3f(0.5f, 0.0f, 0.5f)), kNavMeshAgentClassID);
    // The expectations below hold only for an agent on the mesh; without this check a placement
    // failure would show up as a confusing text difference.
    ASSERT_TRUE(agent->IsPlaced());
    LogRecorder log;
    // The null path is tried in SetPath and in CopyPathTo after a good path has been set.
    // keptPath=true afterwards shows that the refusal came before the agent's own path was
    // dropped.
    EXPECT_EQ(Call("PlacedAgent", { WrapperOf(agent) }),
        "noPath=false;calculate=true;status=PathComplete;set=true;hasPath=true;nullSet=System.NullReferenceException();"
        "nullCopy=System.NullReferenceException();keptPath=true;pathStatus=PathComplete;speed=3.5;newSpeed=2;"
        "avoidance=LowQualityObstacleAvoidance;updateRotation=false");
    // The null reference exceptions reach the script as exceptions only and leave no error line in
    // the log.
    EXPECT_TRUE(log.ErrorLines().empty());
    EXPECT_EQ(agent->GetSpeed(), 2.0f);
}

TEST_F(NavMeshBindings, ADestroyedAgentRaisesTheNullReferenceException)
{
    NavMeshAgent* agent = AddTo<NavMeshAgent>(MakeObject("gone", Vector3f(0.5f, 0.0f, 0.5f)), kNavMeshAgentClassID);
    // The wrapper is fetched while the agent still exists, since the native pointer must not be
    // used after DestroyNow. The managed object outlives the component and is what the script goes
    // on calling.
    MonoObject* wrapper = WrapperOf(agent);
    DestroyNow(agent);
    EXPECT_EQ(Call("DestroyedAgent", { wrapper }), "speed=System.NullReferenceException();nullPathFirst=System.NullReferenceException()");
}

TEST_F(NavMeshBindings, ACallFromAnotherThreadRaisesWithTheMembersName)
{
    NavMeshAgent* agent = AddTo<NavMeshAgent>(MakeObject("threaded", Vector3f(0.5f, 0.0f, 0.5f)), kNavMeshAgentClassID);
    LogRecorder log;
    // The message starts with the metadata name of the internal call, INTERNAL_CALL_Warp, not with
    // the Warp that scripts write.
    const std::string message = std::string("INTERNAL_CALL_Warp") + kMainThreadOnlyExplanation;
    EXPECT_EQ(Call("WarpFromOtherThread", { WrapperOf(agent) }), "System.ArgumentException(" + message + ")");
    ASSERT_FALSE(log.Entries().empty());
    // The logged text ends in a newline that the exception's message does not have.
    EXPECT_EQ(log.Entries().back().text, message + "\n");
}

TEST_F(NavMeshBindings, AnAgentOnADynamicLinkReadsTheLinksComponent)
{
    BindLevel(MakeNavMeshIslandsSet());
    Transform& start = MakeObject("start", Vector3f(2.5f, 0.0f, 1.5f));
    Transform& end = MakeObject("end", Vector3f(5.5f, 0.0f, 1.5f));
    OffMeshLink* link = AddTo<OffMeshLink>(MakeObject("link", Vector3f(4.0f, 0.0f, 1.5f)), kOffMeshLinkClassID);
    // Both ends are set before AwakeFromLoad, so the link wakes with its two end points known.
    link->SetStartTransform(&start);
    link->SetEndTransform(&end);
    link->AwakeFromLoad(kAwakeLoadedFromDisk);
    NavMeshAgent* agent = AddTo<NavMeshAgent>(MakeObject("jumper", Vector3f(0.5f, 0.0f, 1.5f)), kNavMeshAgentClassID);
    // With automatic traversal on, the agent would cross by itself; turned off, it waits on the
    // link and the script can read it there.
    agent->SetAutoTraverseOffMeshLink(false);
    Frames(1);
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 1.5f)));
    // These frames give the agent time to walk from x = 0.5 to the link's start at x = 2.5.
    Frames(150);
    EXPECT_EQ(Call("OnLink", { WrapperOf(agent), WrapperOf(link) }), "onLink=true;valid=true;activated=true;component=true;occupied=true;ends=start->end;cost=3");
    // The script wrote the cost of 3 through the component it got from the link data, and the
    // native link holds it.
    EXPECT_EQ(link->GetCostOverride(), 3.0f);

    // A layer past the last one makes no link.
    int layer = 40;
    // The getter returns 40 as it was stored, although the link's polygon reference is then 0.
    // Setting layer 2 afterwards gives the link a polygon again, so the bad layer does no lasting
    // damage.
    EXPECT_EQ(Call("LinkLayer", { WrapperOf(link), &layer }), "40");
    EXPECT_EQ(link->GetDynamicPolyRef(), 0u);
    layer = 2;
    EXPECT_EQ(Call("LinkLayer", { WrapperOf(link), &layer }), "2");
    EXPECT_NE(link->GetDynamicPolyRef(), 0u);
}
