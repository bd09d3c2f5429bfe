// Tests of the obstacle's script API as scripts use it: the registration table in order, each
// member reaching the component (sizes unscaled while the crowd gets them scaled), a destroyed
// component, and a call from another thread.
#include "bindings/NavMesh/NavMeshObstacleBindings.h"

#include <string>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "bindings/NavMesh/NavMeshBindingTestFixture.h"

namespace
{
// Each test places an obstacle on a transform, hands its script wrapper to a script method and
// compares the returned text. The table test instead walks the registered rows and asks Mono what
// each script member resolves to. Native state, the crowd's own obstacle and the log are read
// after the call to confirm its effect.
class NavMeshObstacleBindings : public NavMeshBindingFixture
{
protected:
    NavMeshObstacle* MakeObstacle(const char* name, const Vector3f& scale = Vector3f::one)
    {
        Transform& transform = MakeObject(name, Vector3f(1.5f, 0.0f, 1.5f));
        transform.SetLocalScale(scale);
        // The scale is already set when the component is added, so the obstacle sees it from the
        // start.
        return AddTo<NavMeshObstacle>(transform, kNavMeshObstacleClassID);
    }
};

// The order is that of the registered table, as the test compares by index.
const char* const kObstacleMembers[] = {
    "get_height",
    "set_height",
    "get_radius",
    "set_radius",
    "INTERNAL_get_velocity",
    "INTERNAL_set_velocity",
    "get_carving",
    "set_carving",
    "get_carvingMoveThreshold",
    "set_carvingMoveThreshold",
};

// The lookup goes by name and argument count, leaving out the instance itself. It returns null if
// the class or a member with that count is missing.
MonoMethod* ObstacleMember(const char* name, int arguments)
{
    MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass("NavMeshObstacle", "KorvaEngine");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, arguments) : nullptr;
}
}

TEST_F(NavMeshObstacleBindings, TheTenCallsRegisterInTableOrderEachWithItsMembersFunction)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    ASSERT_EQ(GetNavMeshObstacleInternalCalls(&names, &functions), 10u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.NavMeshObstacle::") + kObstacleMembers[i]) << "row " << i;
        // Only names that begin with "get_" take no argument. INTERNAL_get_velocity begins with
        // "INTE" and so counts as one, the address its result is written to.
        const int arguments = std::string(kObstacleMembers[i]).compare(0, 4, "get_") == 0 ? 0 : 1;
        MonoMethod* method = ObstacleMember(kObstacleMembers[i], arguments);
        ASSERT_NE(method, nullptr) << kObstacleMembers[i];
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << kObstacleMembers[i];
    }
}

TEST_F(NavMeshObstacleBindings, EveryMemberReachesTheComponentAndTheCrowdGetsTheScaledSize)
{
    BindLevel(MakeNavMeshQuadGridSet());
    NavMeshObstacle* obstacle = MakeObstacle("scaled", Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Call("Obstacle", { WrapperOf(obstacle) }),
        "radius=0.5;height=3.5;zeroRadiusStaysPositive=true;velocity=(1,2,3);threshold=-0.5;carving=false;carvingNow=true");
    EXPECT_EQ(obstacle->GetVelocity(), Vector3f(1.0f, 2.0f, 3.0f));
    // The crowd handle is read after the script has switched carving on and off, because the
    // obstacle enters the crowd again when carving ends.
    const dtCrowdObstacle* cylinder = GetNavMeshManager().GetCrowdSystem()->GetObstacle(dtCrowdHandle { obstacle->GetCrowdHandle() });
    ASSERT_NE(cylinder, nullptr) << "a crowd obstacle again once carving is off";
    // Radius 0.5 and height 3.5 are doubled by the transform's scale of 2, giving 1 and 7, while
    // the script still reads the unscaled values.
    EXPECT_FLOAT_EQ(cylinder->radius, 1.0f);
    EXPECT_FLOAT_EQ(cylinder->height, 7.0f);
}

TEST_F(NavMeshObstacleBindings, ADestroyedObstacleRaisesANullReference)
{
    NavMeshObstacle* obstacle = MakeObstacle("destroyed");
    // The wrapper has to be taken before the component is destroyed; afterwards the native pointer
    // is dead and only the managed object can be passed.
    MonoObject* wrapper = WrapperOf(obstacle);
    DestroyNow(obstacle);
    EXPECT_EQ(Call("DestroyedObstacle", { wrapper }), "System.NullReferenceException()");
}

TEST_F(NavMeshObstacleBindings, ACallFromAnotherThreadRaisesWithTheMembersName)
{
    NavMeshObstacle* obstacle = MakeObstacle("threaded");
    LogRecorder log;
    const std::string message = std::string("get_height") + kMainThreadOnlyExplanation;
    EXPECT_EQ(Call("ObstacleHeightFromOtherThread", { WrapperOf(obstacle) }), "System.ArgumentException(" + message + ")");
    // The check is fatal because back() on an empty list is undefined.
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().text, message + "\n");
}
