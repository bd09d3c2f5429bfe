// Tests of the thread states around engine code: what engine code asks the script runtime while
// another runtime thread holds the runtime's loader lock or the collector's lock waits for the
// lock instead of ending the process, and the state changes nest.
#include "Runtime/Mono/MonoThreadStates.h"

#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <mono/metadata/profiler.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptFieldTest;

KORVA_REGISTER_MONO_TEST_ENVIRONMENT();

namespace
{
constexpr std::chrono::seconds kContentionBound { 20 };

pid_t CurrentThread()
{
    return (pid_t)syscall(SYS_gettid);
}

// Whether the thread sleeps in the kernel's futex wait, where a contended lock parks it.
bool SleepsOnAFutex(pid_t thread)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%d/syscall", (int)thread);
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return false;
    int number = -1;
    const bool read = fscanf(file, "%d", &number) == 1;
    fclose(file);
    return read && number == SYS_futex;
}

enum class RuntimeLock
{
    // Held while the runtime creates a class: a fresh array class.
    kLoader,
    // Held through a collection.
    kCollector
};

// Holds one of the runtime's locks on a thread of its own while the main thread works. The
// runtime tells its profilers about a class it creates, and about a collection it starts, while
// it holds the lock; the callback stretches that until the main thread waits for the lock, its
// work ends, or the bound runs out.
class RuntimeLockHolder
{
public:
    explicit RuntimeLockHolder(RuntimeLock lock) : m_Lock(lock), m_MainThread(CurrentThread())
    {
        MonoProfilerHandle handle = mono_profiler_create(reinterpret_cast<MonoProfiler*>(this));
        if (lock == RuntimeLock::kLoader)
            mono_profiler_set_class_loading_callback(handle, &OnClassLoading);
        else
            mono_profiler_set_gc_event_callback(handle, &OnCollection);
        m_Thread = std::thread([this] { Run(); });
    }

    ~RuntimeLockHolder()
    {
        WorkEnded();
        m_Thread.join();
    }

    // True once the holding thread holds the lock.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, kContentionBound, [this] { return m_Held || m_Finished; }) && m_Held;
    }

    void WorkStarted() { m_WorkStarted.store(true); }
    void WorkEnded() { m_WorkEnded.store(true); }
    // Whether the main thread was seen waiting while the lock was held.
    bool MainThreadWaited() const { return m_MainThreadWaited.load(); }

private:
    static void OnClassLoading(MonoProfiler* profiler, MonoClass*)
    {
        reinterpret_cast<RuntimeLockHolder*>(profiler)->HoldIfArmed();
    }

    static void OnCollection(MonoProfiler* profiler, MonoProfilerGCEvent event, uint32_t, mono_bool)
    {
        if (event == MONO_GC_EVENT_PRE_STOP_WORLD)
            reinterpret_cast<RuntimeLockHolder*>(profiler)->HoldIfArmed();
    }

    void HoldIfArmed()
    {
        if (!m_Armed.load() || m_HoldingThread != CurrentThread())
            return;
        m_Armed.store(false);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held = true;
        }
        m_Changed.notify_all();
        // A collection that the main thread starts meanwhile must not wait for this thread.
        WaitOutsideRunningState(&HoldUntilMainThreadWaits, this);
    }

    // The runtime copies the stack up to the marker, which lives in a frame of its own.
    __attribute__((noinline, no_sanitize_address)) static void WaitOutsideRunningState(void (*wait)(void*), void* data)
    {
        void* stackData = nullptr;
        void* cookie = mono_threads_enter_gc_safe_region(&stackData);
        wait(data);
        mono_threads_exit_gc_safe_region(cookie, &stackData);
    }

    static void HoldUntilMainThreadWaits(void* data)
    {
        RuntimeLockHolder* self = static_cast<RuntimeLockHolder*>(data);
        const auto deadline = std::chrono::steady_clock::now() + kContentionBound;
        while (!self->m_WorkEnded.load() && std::chrono::steady_clock::now() < deadline)
        {
            if (self->m_WorkStarted.load() && SleepsOnAFutex(self->m_MainThread))
            {
                self->m_MainThreadWaited.store(true);
                return;
            }
            std::this_thread::yield();
        }
    }

    void Run()
    {
        m_HoldingThread = CurrentThread();
        void* attached = AttachMonoThread(mono_get_root_domain());
        m_Armed.store(true);
        if (m_Lock == RuntimeLock::kLoader)
            // A rank that nothing else uses: the class is created here, under the lock.
            mono_array_class_get(mono_get_int32_class(), 29);
        else
            mono_gc_collect(0);
        m_Armed.store(false);
        DetachMonoThread(attached);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Changed.notify_all();
    }

    const RuntimeLock m_Lock;
    const pid_t m_MainThread;
    pid_t m_HoldingThread = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Held = false;
    bool m_Finished = false;
    std::atomic<bool> m_Armed { false };
    std::atomic<bool> m_WorkStarted { false };
    std::atomic<bool> m_WorkEnded { false };
    std::atomic<bool> m_MainThreadWaited { false };
};

// What the main thread does while the lock is held elsewhere: an empty text when the work did
// what it should, else what went wrong.
typedef std::function<std::string()> ContendedWork;

struct ContendedCase
{
    const char* name;
    RuntimeLock lock;
    // Runs uncontended first; what it returns runs while the lock is held.
    ContendedWork (*prepare)();
};

// An empty text when the work waited for the held lock and reports no fault of its own.
std::string RunWhileLockIsHeld(const ContendedCase& row)
{
    const ContendedWork work = row.prepare();
    RuntimeLockHolder holder(row.lock);
    if (!holder.WaitUntilHeld())
        return "the lock was never held";
    holder.WorkStarted();
    const std::string fault = work();
    holder.WorkEnded();
    if (!fault.empty())
        return fault;
    return holder.MainThreadWaited() ? std::string() : std::string("the work never waited for the lock");
}

std::string Expect(bool holds, const char* fault)
{
    return holds ? std::string() : std::string(fault);
}

ContendedWork FirstSerializationWalk()
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewConstructed(klass);
    // The first walk of the class reads the attribute on its field marked SerializeField, which
    // loads the attribute's class.
    return [=] {
        const std::vector<uint8_t> first = Write(object, klass);
        return Expect(Write(object, klass) == first, "two walks wrote different bytes");
    };
}

ContendedWork FirstTypeTree()
{
    MonoClass* klass = GameClass("PrivateOpened");
    return [=] {
        TypeTree tree;
        BuildTypeTree(tree, nullptr, klass);
        return Expect(!tree.m_Children.empty(), "the type tree has no fields");
    };
}

ContendedWork ScriptCacheWithRemoteProcedures()
{
    MonoClass* klass = GameClass("RemoteProcedures");
    // A first cache sets the class and its methods up; the attributes of its methods are read
    // only while a remote-procedure listener is registered.
    CreateMonoScriptCache(klass, false, nullptr)->Release();
    RegisterMonoRPC([](const char*) {});
    return [=] {
        MonoScriptCache* cache = CreateMonoScriptCache(klass, false, nullptr);
        const bool found = FindMethod(*cache, "Remote") != nullptr;
        cache->Release();
        return Expect(found, "the cache lacks the remote procedure");
    };
}

ContendedWork TwoDimensionalArray()
{
    MonoClass* klass = GameClass("FieldInner");
    return [=] {
        MonoArray* array = mono_array_new_2d(2, 3, klass);
        return Expect(array != nullptr && mono_array_length(array) == 6, "no array of six elements");
    };
}

ContendedWork ClassByNameInAnyCase()
{
    return [] {
        MonoClass* klass = MonoTestEnvironment::Manager().GetMonoClassCaseInsensitive("depth8", "gamescripts");
        return Expect(klass != nullptr, "the class was not found");
    };
}

ContendedWork MemoryStatsDuringACollection()
{
    return [] {
        MemoryStats stats;
        CollectMemoryAllocationStats(stats);
        return Expect(stats.bytesUsedMono > 0, "the script heap is empty");
    };
}

const ContendedCase kContendedCases[] = {
    { "the first serialization walk of a class", RuntimeLock::kLoader, &FirstSerializationWalk },
    { "the first type tree of a class", RuntimeLock::kLoader, &FirstTypeTree },
    { "a script cache with remote procedures", RuntimeLock::kLoader, &ScriptCacheWithRemoteProcedures },
    { "a two-dimensional array", RuntimeLock::kLoader, &TwoDimensionalArray },
    { "a class found by its name in any case", RuntimeLock::kLoader, &ClassByNameInAnyCase },
    { "the memory statistics", RuntimeLock::kCollector, &MemoryStatsDuringACollection },
};

// Whether the calling thread runs in the running state: entering it from the blocking state
// hands back a cookie, and leaving with the cookie goes back.
__attribute__((noinline, no_sanitize_address)) bool InRunningState()
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
    return cookie == nullptr;
}

// The states seen in the internal call that script code makes: on entry, and stepping out.
struct InternalCallStates
{
    bool onEntry = true;
    bool steppedOut = true;
};
InternalCallStates s_InternalCallStates;

void RecordInternalCallStates()
{
    s_InternalCallStates.onEntry = InRunningState();
    s_InternalCallStates.steppedOut = OutsideScriptRunningState([] { return InRunningState(); });
}
}

TEST(ScriptThreadStates, RunningScopesNestAndLeaveTheStateTheyFound)
{
    // The main thread runs engine code in the blocking state.
    ASSERT_FALSE(InRunningState());
    const int result = InScriptRunningState([] {
        EXPECT_TRUE(InRunningState());
        EXPECT_TRUE(InScriptRunningState([] { return InRunningState(); }));
        EXPECT_TRUE(InRunningState());
        return 7;
    });
    EXPECT_EQ(7, result);
    EXPECT_FALSE(InRunningState());
}

TEST(ScriptThreadStates, SteppingOutReturnsToTheBlockingStateOnlyFromAnEnteredScope)
{
    // Outside every scope there is nothing to leave.
    EXPECT_FALSE(OutsideScriptRunningState([] { return InRunningState(); }));
    EXPECT_FALSE(InRunningState());
    InScriptRunningState([] {
        OutsideScriptRunningState([] {
            EXPECT_FALSE(InRunningState());
            // A scope inside the step out enters again, and may step out again.
            InScriptRunningState([] {
                EXPECT_TRUE(InRunningState());
                EXPECT_FALSE(OutsideScriptRunningState([] { return InRunningState(); }));
            });
            EXPECT_FALSE(InRunningState());
        });
        EXPECT_TRUE(InRunningState());
    });
    EXPECT_FALSE(InRunningState());
}

TEST(ScriptThreadStates, AnAttachedThreadStaysRunningWhenSteppingOut)
{
    bool attachedRunning = false;
    bool steppedOut = false;
    bool inScope = false;
    std::thread thread([&] {
        void* attached = AttachMonoThread(mono_get_root_domain());
        attachedRunning = InRunningState();
        steppedOut = InScriptRunningState([] { return OutsideScriptRunningState([] { return InRunningState(); }); });
        inScope = InScriptRunningState([] { return InRunningState(); });
        DetachMonoThread(attached);
    });
    thread.join();
    EXPECT_TRUE(attachedRunning);
    EXPECT_TRUE(steppedOut);
    EXPECT_TRUE(inScope);
}

// Counts the references the remapper hands over by the state they arrive in.
class StateCountingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        ++(InRunningState() ? m_Running : m_Blocking);
        return oldInstanceID;
    }
    int m_Running = 0;
    int m_Blocking = 0;
};

// The walk runs in the running state, but the remapper's functor may look objects up and load
// them: references in fields, arrays, styles and lists of styles reach it in the blocking state.
TEST(ScriptThreadStates, TheWalkHandsReferencesToTheRemapperInTheBlockingState)
{
    for (const char* className : { "AllFieldKinds", "NativeValueFields" })
    {
        SCOPED_TRACE(className);
        MonoClass* klass = GameClass(className);
        MonoObject* object = NewConstructed(klass);
        for (const bool writeBack : { false, true })
        {
            StateCountingRemap functor;
            RemapPPtrTransfer remap(0, writeBack);
            remap.SetGenerateIDFunctor(&functor);
            MonoBehaviour::TransferWithInstance(remap, object, klass);
            EXPECT_LT(3, functor.m_Blocking);
            EXPECT_EQ(0, functor.m_Running);
        }
    }
    EXPECT_FALSE(InRunningState());
}

// Script code called inside a scope enters the engine through an internal call, in the blocking
// state; stepping out there must leave it as it is, where entering it again would end the process.
TEST(ScriptThreadStates, SteppingOutInAnInternalCallKeepsTheBlockingState)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mono_add_internal_call("GameScripts.ThreadStateCases::CallEngine", reinterpret_cast<const void*>(&RecordInternalCallStates));
            MonoMethod* method = mono_class_get_method_from_name(GameClass("ThreadStateCases"), "CallEngineFromScript", 0);
            MonoObject* exception = nullptr;
            InScriptRunningState([&] { mono_runtime_invoke(method, nullptr, nullptr, &exception); });
            const bool blocking = !s_InternalCallStates.onEntry && !s_InternalCallStates.steppedOut;
            fprintf(stderr, "%s\n", method == nullptr || exception != nullptr ? "the call failed" : blocking ? "" : "the internal call ran in the running state");
            _exit(method != nullptr && exception == nullptr && blocking ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The runtime ends the process when a thread waits for its lock in the wrong state, so each case
// runs in a process of its own.
TEST(ScriptThreadStates, EngineCallsWaitForAHeldRuntimeLock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ContendedCase& row : kContendedCases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(
            {
                const std::string fault = RunWhileLockIsHeld(row);
                fprintf(stderr, "%s\n", fault.c_str());
                _exit(fault.empty() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
