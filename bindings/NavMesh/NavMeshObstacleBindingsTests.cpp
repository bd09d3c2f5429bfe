// Tests of the obstacle's script API, called through the members of KorvaEngine.NavMeshObstacle
// themselves: the registration table in order, each member reaching the component, the stored
// lower bound of the sizes, a destroyed component, and a call from another thread.
#include "bindings/NavMesh/NavMeshObstacleBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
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

MonoClass* ObstacleClass()
{
    return BindingTestEnvironment::Manager().GetMonoClass("NavMeshObstacle", "KorvaEngine");
}

MonoMethod* Member(const char* name, int arguments)
{
    MonoClass* klass = ObstacleClass();
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, arguments) : nullptr;
}

// The exception's class and message, empty when there is none.
std::string Describe(MonoObject* exception)
{
    if (exception == nullptr)
        return "";
    MonoClass* klass = mono_object_get_class(exception);
    MonoProperty* message = mono_class_get_property_from_name(klass, "Message");
    MonoObject* text = message != nullptr ? mono_property_get_value(message, exception, nullptr, nullptr) : nullptr;
    return std::string(mono_class_get_name(klass)) + "(" + MonoStringToCpp(reinterpret_cast<MonoString*>(text)) + ")";
}

class NavMeshObstacleBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_GameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_GameObject->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        m_GameObject->AddComponentInternal(transform);
        m_Obstacle = static_cast<NavMeshObstacle*>(Object::Produce(kNavMeshObstacleClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Obstacle->Reset();
        m_GameObject->AddComponentInternal(m_Obstacle);
        m_GameObject->Activate();
        m_Wrapper = Scripting::ScriptingWrapperFor(m_Obstacle);
    }

    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectHighLevel(m_GameObject);
    }

    // Runs the member on the wrapper; the script exception it raised, described, or "".
    std::string Invoke(const char* name, void** arguments, int count, MonoObject** result = nullptr)
    {
        MonoMethod* method = Member(name, count);
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr)
            return "no member";
        MonoObject* exception = nullptr;
        MonoObject* returned = mono_runtime_invoke(method, m_Wrapper, arguments, &exception);
        if (result != nullptr)
            *result = returned;
        return Describe(exception);
    }

    float GetFloat(const char* name)
    {
        MonoObject* boxed = nullptr;
        EXPECT_EQ(Invoke(name, nullptr, 0, &boxed), "") << name;
        return boxed != nullptr ? *static_cast<float*>(mono_object_unbox(boxed)) : -1.0f;
    }

    void SetFloat(const char* name, float value)
    {
        void* arguments[] = { &value };
        EXPECT_EQ(Invoke(name, arguments, 1), "") << name;
    }

    Korva::GameObject* m_GameObject = nullptr;
    NavMeshObstacle* m_Obstacle = nullptr;
    MonoObject* m_Wrapper = nullptr;
};
}

TEST_F(NavMeshObstacleBindings, TheTenCallsRegisterInTableOrderEachWithItsMembersFunction)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    ASSERT_EQ(GetNavMeshObstacleInternalCalls(&names, &functions), 10u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.NavMeshObstacle::") + kObstacleMembers[i]) << "row " << i;
        const int arguments = std::string(kObstacleMembers[i]).compare(0, 4, "get_") == 0 ? 0 : 1;
        MonoMethod* method = Member(kObstacleMembers[i], arguments);
        ASSERT_NE(method, nullptr) << kObstacleMembers[i];
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << kObstacleMembers[i];
    }
}

TEST_F(NavMeshObstacleBindings, EveryMemberReachesTheComponent)
{
    SetFloat("set_height", 3.5f);
    EXPECT_EQ(m_Obstacle->GetHeight(), 3.5f);
    EXPECT_EQ(GetFloat("get_height"), 3.5f);
    m_GameObject->GetComponentT<Transform>()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(GetFloat("get_radius"), 0.5f) << "unscaled";
    SetFloat("set_radius", 0.0f);
    EXPECT_EQ(GetFloat("get_radius"), 0.00001f) << "sizes stay above zero";
    SetFloat("set_carvingMoveThreshold", -0.5f);
    EXPECT_EQ(GetFloat("get_carvingMoveThreshold"), -0.5f) << "stored as given";

    Vector3f velocity(1.0f, 2.0f, 3.0f);
    void* byReference[] = { &velocity };
    EXPECT_EQ(Invoke("INTERNAL_set_velocity", byReference, 1), "");
    EXPECT_EQ(m_Obstacle->GetVelocity(), velocity);
    Vector3f read(0.0f, 0.0f, 0.0f);
    void* out[] = { &read };
    EXPECT_EQ(Invoke("INTERNAL_get_velocity", out, 1), "");
    EXPECT_EQ(read, velocity);

    ScriptingBool carve = 1;
    void* flag[] = { &carve };
    EXPECT_EQ(Invoke("set_carving", flag, 1), "");
    EXPECT_TRUE(m_Obstacle->GetCarving());
    MonoObject* boxed = nullptr;
    EXPECT_EQ(Invoke("get_carving", nullptr, 0, &boxed), "");
    ASSERT_NE(boxed, nullptr);
    EXPECT_NE(*static_cast<ScriptingBool*>(mono_object_unbox(boxed)), 0);
}

TEST_F(NavMeshObstacleBindings, ADestroyedComponentRaisesANullReference)
{
    DestroyObjectHighLevel(m_GameObject);
    m_GameObject = nullptr;
    EXPECT_EQ(Invoke("get_radius", nullptr, 0).rfind("NullReferenceException", 0), 0u);
}

TEST_F(NavMeshObstacleBindings, AnotherThreadIsRefusedNamingTheMember)
{
    LogRecorder log;
    std::string described;
    std::thread worker([&] {
        void* handle = AttachMonoThread(mono_get_root_domain());
        described = Invoke("get_height", nullptr, 0);
        DetachMonoThread(handle);
    });
    worker.join();
    EXPECT_EQ(described, std::string("ArgumentException(get_height") + kMainThreadOnlyExplanation + ")");
    ASSERT_FALSE(log.ErrorLines().empty());
    EXPECT_EQ(log.ErrorLines()[0], "get_height can only be called from the main thread.");
}
