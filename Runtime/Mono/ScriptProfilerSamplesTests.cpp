// Calls from the engine into scripts, read back from a kept profiler frame: each runs inside the
// sample of its method, and a coroutine's steps are named after the behaviour and the coroutine.
#include "Runtime/Profiler/MonoProfilerHooks.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"

#include <string>
#include <thread>
#include <vector>

namespace
{
class ScriptSamples : public ScriptComponentFixture
{
protected:
    // Scripts with Update join the behaviour managers, which live as long as the test.
    void SetUp() override
    {
        Behaviour::InitializeClass();
        ScriptComponentFixture::SetUp();
        KorvaProfiler::Initialize();
        KorvaProfiler::Get()->SetEnabled(true);
    }
    void TearDown() override
    {
        KorvaProfiler::Cleanup();
        ScriptComponentFixture::TearDown();
        Behaviour::CleanupClass();
    }
    static void Pass()
    {
        KorvaProfiler::RecordPreviousFrame(kProfilerGame);
        KorvaProfiler::StartNewFrame(kProfilerGame);
    }

    struct Named
    {
        std::string name;
        int depth;
    };
    // The kept frame's main-thread samples in pre-order, each with its depth below the root.
    static std::vector<Named> Samples()
    {
        std::vector<Named> samples;
        const ProfilerFrameData* frame = KorvaProfiler::Get()->GetFrame(0);
        if (frame == nullptr || frame->m_ThreadCount < 1)
            return samples;
        std::vector<int> owed;
        for (const ProfilerSample& sample : frame->m_ThreadData[0].m_AllSamples)
        {
            while (!owed.empty() && owed.back() == 0)
                owed.pop_back();
            if (!owed.empty())
                --owed.back();
            samples.push_back({ sample.information != nullptr ? sample.information->name : "<root>", (int)owed.size() });
            owed.push_back(sample.nbChildren);
        }
        return samples;
    }
    static int Find(const std::vector<Named>& samples, const std::string& name)
    {
        for (size_t i = 0; i < samples.size(); ++i)
        {
            if (samples[i].name == name)
                return (int)i;
        }
        return -1;
    }
};
}

TEST_F(ScriptSamples, ScriptCallsAndCoroutineStepsRunInsideTheirSamples)
{
    MonoBehaviour& probe = AddScript(MakeGameObject("Runner"), "CoroutineProbe");
    Pass();
    Call(probe, "StartNestedCoroutine");
    Pass();

    const std::vector<Named> samples = Samples();
    const int call = Find(samples, "CoroutineProbe.StartNestedCoroutine()");
    const int outer = Find(samples, "CoroutineProbe.Outer() [Coroutine: MoveNext]");
    const int inner = Find(samples, "CoroutineProbe.Inner() [Coroutine: MoveNext]");
    ASSERT_NE(-1, call);
    ASSERT_NE(-1, outer);
    ASSERT_NE(-1, inner);
    // The coroutine starts inside the call that starts it, the inner one inside the outer step.
    EXPECT_LT(call, outer);
    EXPECT_LT(outer, inner);
    EXPECT_GT(samples[(size_t)outer].depth, samples[(size_t)call].depth);
    EXPECT_GT(samples[(size_t)inner].depth, samples[(size_t)outer].depth);
}

TEST_F(ScriptSamples, BehaviourCoroutinesAndPlainCallsAreNamedAfterTheirClasses)
{
    MonoBehaviour& enemy = AddScript(MakeGameObject("Enemy"), "Enemy");
    AddScript(MakeGameObject("Hero"), "Hero");
    Pass();
    Call(enemy, "StartPatrol");
    GetBehaviourManager().Update();
    Pass();

    const std::vector<Named> samples = Samples();
    EXPECT_NE(-1, Find(samples, "Enemy.Patrol() [Coroutine: MoveNext]"));
    EXPECT_NE(-1, Find(samples, "Hero.Update()"));
}

TEST_F(ScriptSamples, SamplesAScriptLeftOpenAreClosedWithItsCall)
{
    MonoBehaviour& hero = AddScript(MakeGameObject("Hero"), "Hero");
    Pass();
    Call(hero, "LeaveSamplesOpen");
    Call(hero, "LeaveSamplesOpen");
    Pass();

    // The frame is kept, so every sample was closed; the script's samples sit inside the call.
    const std::vector<Named> samples = Samples();
    const int call = Find(samples, "Hero.LeaveSamplesOpen()");
    const int outer = Find(samples, "Hero.Outer");
    const int inner = Find(samples, "Hero.Inner");
    ASSERT_NE(-1, call);
    ASSERT_NE(-1, outer);
    ASSERT_NE(-1, inner);
    EXPECT_EQ(samples[(size_t)outer].depth, samples[(size_t)call].depth + 1);
    EXPECT_EQ(samples[(size_t)inner].depth, samples[(size_t)call].depth + 2);
    // The second call's samples share the first one's descriptions.
    const ProfilerFrameData* frame = KorvaProfiler::Get()->GetFrame(0);
    const ProfilerInformation* first = nullptr;
    int outerCount = 0;
    for (const ProfilerSample& sample : frame->m_ThreadData[0].m_AllSamples)
    {
        if (sample.information == nullptr || std::string(sample.information->name) != "Hero.Outer")
            continue;
        if (first == nullptr)
            first = sample.information;
        EXPECT_EQ(first, sample.information);
        ++outerCount;
    }
    EXPECT_EQ(outerCount, 2);
}

TEST_F(ScriptSamples, NoMethodSamplesOffTheMainThread)
{
    MonoMethod* update = mono_class_get_method_from_name(ScriptClass("Hero"), "Update", 0);
    ASSERT_NE(nullptr, update);
    Pass();
    ProfilerSample* opened = reinterpret_cast<ProfilerSample*>(1);
    bool recorderActive = false;
    std::thread worker([&] {
        // A recording thread of its own, active, still gets no script method samples.
        KorvaProfilerPerThread::Initialize("Worker", true);
        KorvaProfiler::Get()->BeginFrameSeparateThread(kProfilerGame | kProfilerEnabled);
        KorvaProfiler::Get()->SetActiveSeparateThread(true);
        recorderActive = KorvaProfilerPerThread::Get()->GetIsActive();
        opened = mono_profiler_begin(update, nullptr, nullptr);
        mono_profiler_end(opened);
        KorvaProfiler::Get()->SetActiveSeparateThread(false);
        KorvaProfiler::Get()->EndFrameSeparateThread(0);
        KorvaProfilerPerThread::Cleanup();
    });
    worker.join();
    EXPECT_TRUE(recorderActive);
    EXPECT_EQ(nullptr, opened);
}
