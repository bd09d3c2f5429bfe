// Scripts read the time manager's clocks through KorvaEngine.Time: every value against the
// manager after frames and fixed steps driven by an injected clock, the setters' limits, and
// the main-thread check.
#include "bindings/Time/TimeBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Threads/Thread.h"

#include <thread>

// The script runtime for the whole bindings test program.
KORVA_REGISTER_MONO_TEST_ENVIRONMENT();

using namespace ServiceScripts;

namespace
{
// Seconds on the injected clock. It has namespace scope because the time source is installed as a
// plain function pointer, which cannot capture anything; SetUp therefore has to set it again for
// each test.
double gClock = 0.0;
double InjectedClock() { return gClock; }

class TimeBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clock value and source are in place before the manager is constructed, so a time read
        // during construction already comes from the injected clock.
        gClock = 50.0;
        SetTimeSinceStartupSource(&InjectedClock);
        m_Time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The order matters: the context gets its earlier manager back before this one is deleted,
        // so it does not point at freed memory. The injected clock is taken away last, once
        // nothing of this fixture uses it.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Previous);
        KORVA_DELETE(m_Time, kMemBaseObject);
        SetTimeSinceStartupSource(nullptr);
    }
    void Frame(double seconds)
    {
        // The clock moves first, because Update can only see time that has already passed on the
        // source.
        gClock += seconds;
        m_Time->Update();
    }
    std::vector<float> Floats() { return ArrayOf<float>(Call("TimeCases", "Floats")); }
    std::vector<int> Ints() { return ArrayOf<int>(Call("TimeCases", "Ints")); }
    // The runtime takes a value-type argument by address, so the array holds a pointer to the
    // parameter, which lives until the call returns.
    void CallWithFloat(const char* method, float value)
    {
        void* arguments[] = { &value };
        Call("TimeCases", method, arguments, 1);
    }

    TimeManager* m_Time = nullptr;
    Object* m_Previous = nullptr;
};
}

TEST_F(TimeBindings, ScriptValuesAreTheTimeManagersAfterFramesAndFixedSteps)
{
    m_Time->ResetTime();
    // The two zero steps cover frames in which the clock stands still. The six steps add up to
    // 0.086, so the clock reads 50.086 here and 50.111 after the frame that follows the level
    // load.
    for (double step : { 0.0, 0.0, 0.016, 0.02, 0.033, 0.017 })
        Frame(step);
    m_Time->DidFinishLoadingLevel();
    Frame(0.025);
    m_Time->SetCaptureFramerate(0);

    struct Row { const char* name; float script; float manager; };
    // An ASSERT in here leaves only the lambda, not the test. The size checks come first because
    // the rows index both arrays without a bounds check; the order of the rows is the order in
    // which the script fills its array.
    auto compare = [&](const char* phase) {
        const std::vector<float> values = Floats();
        const std::vector<int> counts = Ints();
        ASSERT_EQ(9u, values.size());
        ASSERT_EQ(3u, counts.size());
        const Row rows[] = {
            { "time", values[0], (float)m_Time->GetCurTime() },
            { "timeSinceLevelLoad", values[1], (float)m_Time->GetTimeSinceLevelLoad() },
            { "deltaTime", values[2], m_Time->GetDeltaTime() },
            { "fixedTime", values[3], (float)m_Time->GetFixedTime() },
            { "fixedDeltaTime", values[4], m_Time->GetFixedDeltaTime() },
            { "maximumDeltaTime", values[5], m_Time->GetMaximumDeltaTime() },
            { "smoothDeltaTime", values[6], m_Time->GetSmoothDeltaTime() },
            { "timeScale", values[7], m_Time->GetTimeScale() },
            { "realtimeSinceStartup", values[8], (float)m_Time->GetRealtime() },
        };
        // Exact comparison works because the manager's wider clocks are narrowed to float in the
        // rows, giving the same rounding as the script's float values.
        for (const Row& row : rows)
            EXPECT_EQ(row.manager, row.script) << phase << ": " << row.name;
        EXPECT_EQ(m_Time->GetFrameCount(), counts[0]) << phase;
        EXPECT_EQ(m_Time->GetRenderFrameCount(), counts[1]) << phase;
        EXPECT_EQ(m_Time->GetCaptureFramerate(), counts[2]) << phase;
    };
    compare("frame");
    EXPECT_GT(Floats()[0], 0.0f);
    EXPECT_LT(Floats()[1], Floats()[0]) << "the level finished loading after the start";

    // Inside a fixed step scripts read the fixed clock.
    Frame(0.05);
    // The frame of 0.05 before this leaves a fixed step due; without one the second comparison
    // would only repeat the first.
    ASSERT_TRUE(m_Time->StepFixedTime());
    compare("fixed step");
    EXPECT_EQ((float)m_Time->GetFixedTime(), Floats()[0]);
}

TEST_F(TimeBindings, SettersApplyTheTimeManagersLimits)
{
    CallWithFloat("SetFixedDeltaTime", 0.5f);
    EXPECT_EQ(0.5f, m_Time->GetFixedDeltaTime());
    EXPECT_GE(m_Time->GetMaximumDeltaTime(), 0.5f) << "the maximum follows the fixed step up";
    CallWithFloat("SetFixedDeltaTime", 50.0f);
    EXPECT_EQ(10.0f, m_Time->GetFixedDeltaTime());
    // Brings the step down from 10 again, so that the next request, 0.001, lies below a step of
    // 0.02 and must come back as 0.02.
    CallWithFloat("SetFixedDeltaTime", 0.02f);

    CallWithFloat("SetMaximumDeltaTime", 0.001f);
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), m_Time->GetMaximumDeltaTime()) << "never below the fixed step";
    CallWithFloat("SetMaximumDeltaTime", 0.25f);
    EXPECT_EQ(0.25f, Floats()[5]);

    CallWithFloat("SetTimeScale", 2.0f);
    EXPECT_EQ(2.0f, m_Time->GetTimeScale());
    {
        // The recorder lives only for this block, so the message it finds belongs to the rejected
        // value 150 and not to the accepted 2.
        ServiceLogRecorder recorder;
        CallWithFloat("SetTimeScale", 150.0f);
        EXPECT_NE(nullptr, recorder.Find("Time.timeScale is out of range. Needs to be between 0 and 100."));
    }
    EXPECT_EQ(2.0f, Floats()[7]) << "an out-of-range scale keeps the old one";

    // A negative rate shows that neither direction clamps: it is read back from the manager and
    // again as the third script count.
    int capture = -7;
    void* arguments[] = { &capture };
    Call("TimeCases", "SetCaptureFramerate", arguments, 1);
    EXPECT_EQ(-7, m_Time->GetCaptureFramerate()) << "stored unchanged";
    EXPECT_EQ(-7, Ints()[2]);
}

TEST_F(TimeBindings, ReadingOffTheMainThreadRaisesTheArgumentException)
{
    std::string raised;
    ServiceLogRecorder recorder;
    std::thread worker([&] {
        // A native thread has to be attached before it runs managed code, and detached before it
        // ends. The main thread reads the captured string only after the join, so the two never
        // touch it at once.
        void* handle = AttachMonoThread(mono_get_root_domain());
        raised = MonoStringToCpp(reinterpret_cast<MonoString*>(Call("TimeCases", "ReadTimeOffThread")));
        DetachMonoThread(handle);
    });
    worker.join();
    const std::string expected = "get_time can only be called from the main thread.\n"
        "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
        "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";
    EXPECT_EQ("System.ArgumentException: " + expected, raised);
    const LoggedEntry* entry = recorder.Find("get_time can only be called from the main thread.");
    ASSERT_NE(nullptr, entry);
    // Only the start of the entry is compared, as the logged text may go on after the message; the
    // mode is a set of bits, so just the error bit is tested.
    EXPECT_EQ(expected, entry->text.substr(0, expected.size()));
    EXPECT_EQ(kError, entry->mode & kError);
}
