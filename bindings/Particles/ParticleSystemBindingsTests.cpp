// Tests of ParticleSystem and ParticleSystemRenderer as scripts use them: the registration
// order, calls from another thread, the start colour's bytes, particle arrays, the simulation
// space, collision event reads, the renderer's mesh and the records' layouts.
#include "bindings/Particles/ParticleSystemBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"

namespace
{
// Runs the script cases of a managed test assembly against native particle objects and compares
// the text each case returns with the expected values, often reading the native state as well. The
// fixture gives each test its own time manager and a game object holding a particle system and a
// renderer, and the wrappers passed to CallText tie the script side to those same objects. The
// registration table needs no objects, so its test stands outside the fixture. Whatever the
// helpers make is recorded in one list, which the teardown walks once the particle jobs have
// finished.
class ParticleSystemBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test program's own time manager, which other fixtures use, is put back afterwards.
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = CreateGameManager(kTimeManagerClassID);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        gameObject = MakeGameObject("effect");
        system = Add<ParticleSystem>(*gameObject, kParticleSystemClassID);
        // Looked up before adding, so that a renderer which came along with the system is reused
        // and the object does not end up with two.
        renderer = gameObject->GetComponentT<ParticleSystemRenderer>();
        if (renderer == nullptr)
            renderer = Add<ParticleSystemRenderer>(*gameObject, kParticleSystemRendererClassID);
    }

    void TearDown() override
    {
        // A failed ASSERT returns from a test early and can leave jobs from BeginUpdateAll
        // pending, so they are finished before the components they work on are destroyed.
        ParticleSystem::SyncJobs();
        // The ID lookup skips an object that is no longer registered under its ID. Components come
        // before their owners in this list.
        for (Object* object : m_Made)
            if (Object::IDToPointerNoThreadCheck(object->GetInstanceID()) == object)
                DestroySingleObject(object);
        m_Made.clear();
        // The old manager goes back into the context first, so the context does not point at a
        // destroyed one.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
    }

    // The class ID has to be the one that belongs to T, because the static_cast checks nothing.
    template<class T>
    T* Add(Korva::GameObject& owner, int classID)
    {
        T* component = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        component->Reset();
        owner.AddComponentInternal(component);
        // Components go in at the front while MakeGameObject appends at the back, so the walk in
        // TearDown reaches components before game objects. After "effect" gets its Transform and
        // system the list reads system, Transform, effect.
        m_Made.insert(m_Made.begin(), component);
        return component;
    }

    Korva::GameObject* MakeGameObject(const char* name)
    {
        Korva::GameObject* made = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        made->Reset();
        made->SetName(name);
        m_Made.push_back(made);
        Add<Transform>(*made, kTransformClassID);
        // Activation waits until the Transform is in place; components that a test adds later join
        // an object that is already active.
        made->Activate();
        return made;
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    // The arguments are passed on in the order the script method declares them, objects as their
    // wrappers. The assembly is opened on the first call and kept in a static, so later tests
    // share it.
    static std::string CallText(const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("ParticleBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "ParticleBindingScripts", "ParticleSystemCases") : nullptr;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(klass, "ParticleSystemCases", method, std::move(arguments))));
    }

    Object* m_Time = nullptr;
    Object* m_PreviousTime = nullptr;
    std::vector<Object*> m_Made;
    Korva::GameObject* gameObject = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
};
}

TEST(ParticleSystemBindingTable, TheCallsRegisterInTheTablesOrder)
{
    // The order matters because the names and the functions sit in two separate arrays that are
    // matched by index alone.
    const char* const members[62] = { "InstanceIDToCollider", "get_startDelay", "set_startDelay", "get_isPlaying", "get_isStopped", "get_isPaused",
        "get_loop", "set_loop", "get_playOnAwake", "set_playOnAwake", "get_time", "set_time", "get_duration", "get_playbackSpeed",
        "set_playbackSpeed", "get_particleCount", "get_safeCollisionEventSize", "get_enableEmission", "set_enableEmission", "get_emissionRate",
        "set_emissionRate", "get_startSpeed", "set_startSpeed", "get_startSize", "set_startSize", "INTERNAL_get_startColor",
        "INTERNAL_set_startColor", "get_startRotation", "set_startRotation", "get_startLifetime", "set_startLifetime", "get_gravityModifier",
        "set_gravityModifier", "get_maxParticles", "set_maxParticles", "get_simulationSpace", "set_simulationSpace", "get_randomSeed",
        "set_randomSeed", "SetParticles", "GetParticles", "GetCollisionEvents", "Internal_Simulate", "Internal_Play", "Internal_Stop",
        "Internal_Pause", "Internal_Clear", "Internal_IsAlive", "INTERNAL_CALL_Emit", "Internal_Emit", "get_renderMode", "set_renderMode",
        "get_lengthScale", "set_lengthScale", "get_velocityScale", "set_velocityScale", "get_cameraVelocityScale", "set_cameraVelocityScale",
        "get_maxParticleSize", "set_maxParticleSize", "get_mesh", "set_mesh" };
    for (int i = 0; i < 62; ++i)
    {
        // Entries 0 to 49 belong to ParticleSystem and 50 to 61 to the renderer, so
        // "get_renderMode" at index 50 is the first with the renderer's prefix.
        const std::string expected = std::string(i < 50 ? "KorvaEngine.ParticleSystem::" : "KorvaEngine.ParticleSystemRenderer::") + members[i];
        EXPECT_EQ(s_ParticleSystemBindings_IcallNames[i], expected) << i;
        EXPECT_NE(s_ParticleSystemBindings_IcallFuncs[i], nullptr) << i;
    }
    // A non-null check would miss a function table shifted by one, so an entry near the start and
    // the last one are compared with the functions their names stand for.
    EXPECT_EQ(s_ParticleSystemBindings_IcallFuncs[1], reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartDelay));
    EXPECT_EQ(s_ParticleSystemBindings_IcallFuncs[61], reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropMesh));
}

TEST_F(ParticleSystemBindings, AWorkerThreadsCallLogsRaisesAndLeavesTheSystem)
{
    LogRecorder log;
    // The exception carries the whole advice, while the log checked below holds its first sentence
    // only. The delay of 1.5 at the end is read after the refused call.
    EXPECT_EQ("set=System.ArgumentException(set_startDelay can only be called from the main thread.\n"
              "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
              "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.);delay=1.5",
        CallText("FromAWorker", { WrapperOf(system) }));
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "set_startDelay can only be called from the main thread.");
}

TEST_F(ParticleSystemBindings, StartColourChannelsAreClampedToBytes)
{
    EXPECT_EQ("r=1;g=0;b128=true;a=1", CallText("StartColor", { WrapperOf(system) }));
    // The bytes are read natively too, since a setter and a getter with the same conversion error
    // would cancel out in the script's text.
    const ColorRGBA32 stored = system->GetInitialModule().startColor.maxColor;
    EXPECT_EQ(stored, ColorRGBA32(255, 0, 128, 255));
}

TEST_F(ParticleSystemBindings, ParticleArraysUseTheirSizeRulesAndLeaveTheRestOfTheArray)
{
    // The null array gives a count of 0 and not an exception, and the oversize case still ends
    // with three particles.
    EXPECT_EQ("whole=3;oversize=3;got=3;second=(1,0,0);untouched=true;null=0;none=0", CallText("ParticleArrays", { WrapperOf(system) }));
}

TEST_F(ParticleSystemBindings, OnlyLocalSimulationMovesWithTheTransform)
{
    // The value 2 reads back as 1: whatever is not local counts as world. The native flag is
    // therefore false after the last write.
    EXPECT_EQ("local=0;world=1;two=1", CallText("SimulationSpace", { WrapperOf(system) }));
    EXPECT_FALSE(system->GetReadOnlyState().moveWithTransform);
}

TEST_F(ParticleSystemBindings, CollisionEventReadsCheckTheGameObjectAndFillShortArrays)
{
    Korva::GameObject* other = MakeGameObject("rock");
    // The Transform's instance ID is used where a collider's would go, so the event names a live
    // object that is no collider. That is what the "noCollider=null" part relies on.
    Transform* body = other->GetComponentT<Transform>();
    CollisionEvents& events = system->GetParticles().collisionEvents;
    for (int i = 0; i < 2; ++i)
        events.AddEvent(ParticleCollisionEvent { Vector3f(2.0f + i, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f::zero, body->GetInstanceID(), body->GetInstanceID() });
    // Sorting has to come before the swap: it works on the array being filled, and the swap then
    // turns that array into the one scripts read.
    events.SortCollisionEventThreadArray();
    events.SwapCollisionEventArrays();
    const std::string text = CallText("CollisionEvents", { WrapperOf(system), WrapperOf(other) });
    // Two events are stored, with points at x=2 and x=3. The short array receives one, the first,
    // while the safe size still reports 2. A null game object raises, but a null array just gives
    // 0.
    EXPECT_EQ("nullGameObject=System.NullReferenceException();nullArray=0;short=1;point=(2,0,0);safeSize=2;noCollider=null", text);
}

TEST_F(ParticleSystemBindings, ANullMeshClearsTheReferenceAndTheCacheAndSizesAreNotClamped)
{
    EXPECT_EQ("before=null;after=null;maxSize=-1", CallText("Mesh", { WrapperOf(renderer) }));
    EXPECT_EQ(renderer->GetMesh(0).GetInstanceID(), 0);
    // The cached pointer is checked apart from the reference, because a stale cache would not show
    // in the reference's ID.
    EXPECT_EQ(renderer->GetCachedMesh(0), nullptr);
}

TEST_F(ParticleSystemBindings, TheScriptRecordsHaveTheEnginesLayouts)
{
    // A particle is four 12-byte vectors up to offset 48 and then nine 4-byte fields, 48 + 36 =
    // 84. An event is three vectors and one 4-byte field, 36 + 4 = 40. The offsets are compared as
    // well because two swapped fields would leave the size unchanged.
    EXPECT_EQ("particle=84;particleOffsets=0 12 24 36 48 52 56 60 64 68 72 76 80;event=40;eventOffsets=0 12 24 36", CallText("Layouts"));
}

TEST_F(ParticleSystemBindings, OnlyMembersThatTouchTheSimulationWaitForTheJobs)
{
    // Time is advanced before the update so that the system has a step to simulate, a tenth of a
    // second at this rate.
    GetTimeManager().SetCaptureFramerate(10);
    GetTimeManager().Update();
    system->Play();
    ParticleSystem::BeginUpdateAll();
    ParticleSystemManager& manager = GetParticleSystemManager();
    // Without pending jobs the checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(manager.needSync);
    // The reads that must not wait come first, because a single wait clears the flag for
    // everything after it.
    EXPECT_EQ("size=0", CallText("ReadCollisionEventSize", { WrapperOf(system) }));
    EXPECT_EQ("events=0", CallText("ReadCollisionEvents", { WrapperOf(system), WrapperOf(gameObject) }));
    EXPECT_EQ("lengthScale=2", CallText("ReadLengthScale", { WrapperOf(renderer) }));
    EXPECT_TRUE(manager.needSync) << "the renderer and the event reads leave the jobs running";
    // The particle count depends on the simulation's result, so this read finishes the jobs and
    // clears needSync.
    EXPECT_EQ("count=0", CallText("ReadParticleCount", { WrapperOf(system) }));
    EXPECT_FALSE(manager.needSync);
    // Closes the update opened by BeginUpdateAll, even though the count has already waited for the
    // jobs.
    ParticleSystem::EndUpdateAll();
    system->Stop();
}
