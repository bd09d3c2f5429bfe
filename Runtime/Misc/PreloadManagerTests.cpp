// The background loader: the loading thread's choice by priority, the per-frame integration
// budget of each thread priority (against an injected clock), the main-thread step gated by scene
// activation and the bounded wait around it, shutdown with queued operations, resuming waiters,
// and the unload-unused-assets operation.
#include "Runtime/Misc/PreloadManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// A record of what happened to each operation, in order. The loading thread writes to it from
// Perform while the main thread reads it, so both go through the mutex.
struct Journal
{
    Mutex mutex;
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    std::vector<std::string> destroyed;
    std::vector<std::string> resumed;
    std::vector<std::string> cleanedUp;

    void Add(std::vector<std::string>& list, const std::string& name)
    {
        Mutex::AutoLock lock(mutex);
        list.push_back(name);
    }
    // Returns a copy made under the lock, so a test can compare it while the loading thread is
    // still adding names.
    std::vector<std::string> Get(const std::vector<std::string>& list)
    {
        Mutex::AutoLock lock(mutex);
        return list;
    }
};

// An operation that writes each stage of its life to the journal. Without a main-thread step it is
// done at the end of Perform, on the loading thread. With one it stops at progress 0.9, and only
// IntegrateMainThread completes it.
class JournalOperation : public PreloadManagerOperation
{
public:
    JournalOperation(Journal& journal, const char* name, int priority, bool mainThreadStep, bool allowActivation = true)
        : m_Journal(journal), m_Name(name), m_MainThreadStep(mainThreadStep), m_Allow(allowActivation)
    {
        SetPriority(priority);
    }
    // The destructor writes to the journal too, so the journal must outlive the last reference to
    // the operation.
    ~JournalOperation() override { m_Journal.Add(m_Journal.destroyed, m_Name); }

    void Perform() override
    {
        m_Journal.Add(m_Journal.performed, m_Name);
        if (m_MainThreadStep)
            SetProgress(0.9f);
        else
            PublishDone();
    }
    void IntegrateMainThread() override
    {
        m_Journal.Add(m_Journal.integrated, m_Name);
        PublishDone();
    }
    bool HasIntegrateMainThread() const override { return m_MainThreadStep; }
    bool GetAllowSceneActivation() const override { return m_Allow.load(); }
    void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }
    KorvaStr GetDebugName() const override { return m_Name.c_str(); }

private:
    Journal& m_Journal;
    std::string m_Name;
    bool m_MainThreadStep;
    std::atomic<bool> m_Allow;
};

// Loads a whole file on the loading thread and lets the main thread integrate it frame by frame.
class FileLoadOperation : public PreloadManagerOperation
{
public:
    explicit FileLoadOperation(const std::string& path) : m_Path(path.c_str()) {}
    void Perform() override
    {
        GetPersistentManager().LoadFileCompletelyThreaded(m_Path, nullptr, nullptr, -1, false, nullptr);
        // The wait comes before PublishDone, so the tests can take IsDone to mean that the main
        // thread has integrated the whole file.
        GetPersistentManager().AllowIntegrationWithTimeoutAndWait();
        PublishDone();
    }
    KorvaStr GetDebugName() const override { return "file"; }

private:
    KorvaStr m_Path;
};

// User data for a coroutine callback. It lives on the test's stack, so the callback must have been
// cleaned up before the test returns. The operation pointer stands for one reference, which the
// test takes with Retain before it sets the callback.
struct CoroutineProbe
{
    Journal* journal;
    std::string name;
    AsyncOperation* operation;
};

void ProbeResume(Object*, void* userData)
{
    CoroutineProbe* probe = static_cast<CoroutineProbe*>(userData);
    probe->journal->Add(probe->journal->resumed, probe->name);
}

void ProbeCleanup(void* userData)
{
    CoroutineProbe* probe = static_cast<CoroutineProbe*>(userData);
    probe->journal->Add(probe->journal->cleanedUp, probe->name);
    // Gives back the reference taken for the probe, which lets a test detect a missing or repeated
    // clean-up from the reference count.
    probe->operation->Release();
}

// The main thread's clock advances 1/1024 s at each reading (exact in binary); other threads
// read it without moving it.
double gMainThreadClock = 0.0;
// Answers the time before advancing it, so successive readings on the main thread give 0, 1/1024,
// 2/1024 and so on.
double SteppingClock()
{
    const double now = gMainThreadClock;
    if (Thread::CurrentThreadIsMainThread())
        gMainThreadClock += 1.0 / 1024.0;
    return now;
}

class PreloadManagerTest : public ObjectRegistryFixture
{
protected:
    void TearDown() override
    {
        // The loading thread is stopped first, since it may still be reading the files and the
        // clock that are taken away next.
        m_Manager.Stop();
        SetTimeSinceStartupSource(nullptr);
        for (std::string& path : m_Files)
            remove(path.c_str());
        ObjectRegistryFixture::TearDown();
    }

    // The operation returned carries the test's own reference beside the queue's, so the test must
    // release it. Nothing runs yet, because the loading thread is started by a later step.
    JournalOperation* Queue(const char* name, int priority, bool mainThreadStep, bool allowActivation = true)
    {
        JournalOperation* operation = KORVA_NEW(JournalOperation, kMemFile)(m_Journal, name, priority, mainThreadStep, allowActivation);
        m_Manager.AddToQueue(operation);
        return operation;
    }

    // Frames until the condition holds, bounded in real time.
    template<class Condition>
    bool RunFramesUntil(Condition condition)
    {
        // A condition that never comes true makes the caller's assertion fail after 20 seconds
        // instead of hanging the run. The condition is checked before each step, so no step is
        // made when it already holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_Manager.UpdatePreloadingSingleStep(false);
            std::this_thread::yield();
        }
        return true;
    }

    std::string WriteRecordingObjects(int count)
    {
        DataFileBuilder builder;
        for (int i = 0; i < count; ++i)
        {
            Object* object = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
            builder.AddObject(i + 1, *object);
            // Each object is destroyed once it is written. The registry then grows only when the
            // file is loaded, and the tests count loaded objects by that growth.
            DestroySingleObject(object);
        }
        char pattern[] = "/tmp/korva-preload-XXXXXX";
        // mkstemp creates the file and fills its name into the pattern. The descriptor is closed
        // because the builder opens the file by path, and TearDown removes the file.
        const int descriptor = mkstemp(pattern);
        EXPECT_NE(descriptor, -1);
        close(descriptor);
        EXPECT_TRUE(builder.WriteToFile(pattern));
        m_Files.push_back(pattern);
        return pattern;
    }

    // The journal is declared before the manager and so is destroyed after it. Operations released
    // by the manager's destructor can still write their names.
    Journal m_Journal;
    PreloadManager m_Manager;
    std::vector<std::string> m_Files;
};
}

TEST(PreloadManager, IntegrationBudgetFollowsThreadPriority)
{
    struct Row { const char* name; int priority; float budget; };
    // The values 3 and -1 belong to no priority with a case in the switch, so they show the
    // default budget. Exact comparison works because both sides come from the same float literals.
    const Row rows[] = {
        { "low", 0, 0.002f }, { "below normal", 1, 0.004f }, { "normal", 2, 0.010f }, { "high", 4, 0.050f },
        { "unknown 3", 3, 0.004f }, { "unknown -1", -1, 0.004f },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.budget, GetPreloadIntegrationBudget((ThreadPriority)row.priority)) << row.name;
}

TEST(PreloadManager, FindTopPriorityOperationTakesTheFirstOfTheHighest)
{
    struct Row { const char* name; std::vector<int> priorities; int expected; };
    // The negative row shows that -1 marks an empty result as an index and not as a priority.
    // Index 0 is taken first whatever its priority, then -1 beats -3 at index 1, and -2 does not
    // beat -1.
    const Row rows[] = {
        { "empty", {}, -1 },
        { "ties go to the earlier", { 0, 5, 5 }, 1 },
        { "later higher wins", { 1, 2, 3 }, 2 },
        { "negative", { -3, -1, -2 }, 1 },
    };
    Journal journal;
    for (const Row& row : rows)
    {
        PreloadOperationArray queue(kMemFile);
        for (int priority : row.priorities)
            queue.push_back(KORVA_NEW(JournalOperation, kMemFile)(journal, "op", priority, false));
        EXPECT_EQ(row.expected, PreloadManager::FindTopPriorityOperation(queue)) << row.name;
        for (PreloadManagerOperation* operation : queue)
            operation->Release();
    }
}

TEST_F(PreloadManagerTest, RunsQueuedOperationsByPriorityTiesInQueueOrder)
{
    // All three are queued before the first step starts the loading thread, so the thread chooses
    // among the full set and the order does not depend on timing.
    JournalOperation* operations[] = { Queue("first 0", 0, false), Queue("second 5", 5, false), Queue("third 5", 5, false) };
    ASSERT_TRUE(RunFramesUntil([&] { return operations[0]->IsDone() && operations[1]->IsDone() && operations[2]->IsDone(); }));
    EXPECT_EQ((std::vector<std::string> { "second 5", "third 5", "first 0" }), m_Journal.Get(m_Journal.performed));
    for (JournalOperation* operation : operations)
    {
        EXPECT_EQ(1.0f, operation->GetProgress());
        // This drops the test's reference. The destructor entries awaited below appear only when
        // the manager has released its own reference as well.
        operation->Release();
    }
    // The queue's references go at the step after completion.
    ASSERT_TRUE(RunFramesUntil([&] { return m_Journal.Get(m_Journal.destroyed).size() == 3; }));
}

TEST_F(PreloadManagerTest, FrameIntegratesWithinTheBudgetOfThePriority)
{
    // Each reading moves the clock 1/1024 s: a budget of b ms ends after the first k objects
    // with k/1024 s > b.
    struct Row { const char* name; ThreadPriority priority; size_t objects; };
    // For 2 ms, two readings give 1.95 ms, still within the budget, and the third gives 2.93 ms,
    // so three objects fit. In the same way 4 ms ends at 5/1024 s (4.88 ms), 10 ms at 11/1024 s
    // (10.74 ms) and 50 ms at 52/1024 s (50.78 ms). The files hold 60 objects, more than the
    // largest count, so the budget ends the step and not the end of the file.
    const Row rows[] = {
        { "low: 2 ms", kLowPriority, 3 },
        { "below normal: 4 ms", kBelowNormalPriority, 5 },
        { "normal: 10 ms", kNormalPriority, 11 },
        { "high: 50 ms", kHighPriority, 52 },
    };
    for (const Row& row : rows)
    {
        // The stepping clock and the priority are in place before the first step: a loading
        // thread that reads every object before that step ends must not meet a real-time budget.
        const std::string path = WriteRecordingObjects(60);
        m_Manager.SetThreadPriority(row.priority);
        gMainThreadClock = 0.0;
        SetTimeSinceStartupSource(&SteppingClock);
        const size_t before = Object::ms_IDToPointer->size();
        FileLoadOperation* operation = KORVA_NEW(FileLoadOperation, kMemFile)(path);
        m_Manager.AddToQueue(operation);
        m_Manager.UpdatePreloadingSingleStep(false);
        ASSERT_EQ(row.priority, m_Manager.GetThreadPriority()) << row.name;
        // Stops at the first step that integrated anything, so the difference measured next is the
        // work of a single step.
        ASSERT_TRUE(RunFramesUntil([&] { return Object::ms_IDToPointer->size() != before; })) << row.name;
        // Never past the budget; fewer where the loading thread had not read them all yet (a
        // slow sanitizer build), since the thread now hands objects over as it reads them.
        EXPECT_GE(row.objects, Object::ms_IDToPointer->size() - before) << row.name;
        // The rest of the file loads without the stepping clock, and only the total of 60 matters
        // from here on.
        SetTimeSinceStartupSource(nullptr);

        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); })) << row.name;
        EXPECT_EQ(60u, Object::ms_IDToPointer->size() - before) << row.name;
        operation->Release();
        // Ends the loading thread, so the next row starts a new one that is given its priority at
        // the start.
        m_Manager.Stop();
    }
}

TEST_F(PreloadManagerTest, APrioritySetBeforeTheThreadStartsHoldsOnceItRuns)
{
    // No thread exists yet, so the manager has to remember the priority and apply it when the
    // first step starts one.
    m_Manager.SetThreadPriority(kLowPriority);
    EXPECT_EQ(kLowPriority, m_Manager.GetThreadPriority());
    const std::string path = WriteRecordingObjects(60);
    // The low priority's 2 ms budget: three objects at 1/1024 s per clock reading.
    gMainThreadClock = 0.0;
    SetTimeSinceStartupSource(&SteppingClock);
    const size_t before = Object::ms_IDToPointer->size();
    FileLoadOperation* operation = KORVA_NEW(FileLoadOperation, kMemFile)(path);
    m_Manager.AddToQueue(operation);
    m_Manager.UpdatePreloadingSingleStep(false);
    // Checked again after the step that started the thread, to show that the start did not replace
    // the priority that was set.
    EXPECT_EQ(kLowPriority, m_Manager.GetThreadPriority());
    ASSERT_TRUE(RunFramesUntil([&] { return Object::ms_IDToPointer->size() != before; }));
    EXPECT_EQ(3u, Object::ms_IDToPointer->size() - before);
    SetTimeSinceStartupSource(nullptr);
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    operation->Release();
    m_Manager.Stop();
}

TEST_F(PreloadManagerTest, MainThreadStepWaitsForSceneActivationAndTheWaitIsBounded)
{
    JournalOperation* gated = Queue("gated", 0, true, false);
    JournalOperation* behind = Queue("behind", 0, false);
    // From here the gated operation holds the loading thread. The one behind it has the same
    // priority and was queued later, so it cannot have been performed.
    ASSERT_TRUE(RunFramesUntil([&] { return m_Manager.IsWaitingForSceneActivation(); }));
    // Many further steps must leave the gated operation where it is: performed, at 0.9 and not
    // integrated.
    for (int frame = 0; frame < 20; ++frame)
        m_Manager.UpdatePreloadingSingleStep(false);
    EXPECT_EQ(0.9f, gated->GetProgress());
    EXPECT_FALSE(gated->IsDone());
    EXPECT_TRUE(m_Journal.Get(m_Journal.integrated).empty());
    EXPECT_EQ((std::vector<std::string> { "gated" }), m_Journal.Get(m_Journal.performed));

    // Would never end while activation is off; it returns with both operations pending.
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(gated->IsDone());
    EXPECT_TRUE(m_Manager.IsLoadingOrQueued());

    gated->SetAllowSceneActivation(true);
    // With activation on, the same call now runs to the end: it integrates the gated operation,
    // which frees the loading thread to perform the one behind.
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(gated->IsDone());
    EXPECT_EQ(1.0f, gated->GetProgress());
    EXPECT_TRUE(behind->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    EXPECT_EQ((std::vector<std::string> { "gated" }), m_Journal.Get(m_Journal.integrated));
    gated->Release();
    behind->Release();
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameMakesTheFrameWaitForTheQueue)
{
    JournalOperation* first = Queue("first", 0, true);
    JournalOperation* second = Queue("second", 0, false);
    struct MustComplete : JournalOperation
    {
        using JournalOperation::JournalOperation;
        bool MustCompleteNextFrame() const override { return true; }
    };
    // Queued last with the same priority as the others, so it is performed last. The frame can
    // complete it only by finishing the two ordinary operations first.
    MustComplete* urgent = KORVA_NEW(MustComplete, kMemFile)(m_Journal, "urgent", 0, true);
    m_Manager.AddToQueue(urgent);
    // A single call has to do everything. No frame loop follows, so the checks below fail if the
    // step returns early.
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    first->Release();
    second->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTest, FinishedOperationResumesItsCoroutineOnceAfterCompletion)
{
    JournalOperation* operation = Queue("loaded", 0, true);
    Object* behaviour = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    CoroutineProbe probe { &m_Journal, "coroutine", operation };
    // This reference is for the probe, which makes three with the test's and the queue's. The
    // queue's goes after the resume and the probe's in its clean-up, leaving the count of 1
    // checked below.
    operation->Retain();
    operation->SetCoroutineCallback(&ProbeResume, behaviour, &probe, &ProbeCleanup);
    ASSERT_TRUE(RunFramesUntil([&] { return !m_Journal.Get(m_Journal.resumed).empty(); }));
    EXPECT_TRUE(operation->IsDone());
    // The extra frames would reveal a finished operation that was left in the list and resumed a
    // second time.
    for (int frame = 0; frame < 5; ++frame)
        m_Manager.UpdatePreloadingSingleStep(false);
    EXPECT_EQ(1u, m_Journal.Get(m_Journal.resumed).size());
    EXPECT_EQ(1u, m_Journal.Get(m_Journal.cleanedUp).size());
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
    DestroySingleObject(behaviour);
}

TEST_F(PreloadManagerTest, StopFinishesTheWaitingOperationAndDropsTheQueued)
{
    JournalOperation* gated = Queue("gated", 0, true, false);
    // The gated operation must hold the loading thread before the others are queued; they then
    // stay in the queue until Stop drops them.
    ASSERT_TRUE(RunFramesUntil([&] { return m_Manager.IsWaitingForSceneActivation(); }));
    JournalOperation* dropped[] = { Queue("dropped a", 0, false), Queue("dropped b", 0, false) };
    CoroutineProbe probes[] = { { &m_Journal, "a", dropped[0] }, { &m_Journal, "b", dropped[1] } };
    Object* behaviour = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    for (int i = 0; i < 2; ++i)
    {
        dropped[i]->Retain();
        dropped[i]->SetCoroutineCallback(&ProbeResume, behaviour, &probes[i], &ProbeCleanup);
    }

    // Stop ignores the activation that is off, so the gated operation completes. The loading
    // thread then meets the quit flag before it can take another operation, and the two queued
    // ones are never performed.
    m_Manager.Stop();
    EXPECT_TRUE(gated->IsDone());
    EXPECT_EQ((std::vector<std::string> { "gated" }), m_Journal.Get(m_Journal.performed));
    EXPECT_TRUE(m_Journal.Get(m_Journal.resumed).empty());
    EXPECT_EQ((std::vector<std::string> { "a", "b" }), m_Journal.Get(m_Journal.cleanedUp));
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    for (JournalOperation* operation : dropped)
    {
        EXPECT_FALSE(operation->IsDone());
        // Stop released the queue's reference and the clean-up released the probe's, so the test's
        // is the only one left.
        EXPECT_EQ(1, operation->GetReferenceCount());
        operation->Release();
    }
    gated->Release();
    DestroySingleObject(behaviour);

    // A later step starts the thread again for new work.
    JournalOperation* later = Queue("later", 0, false);
    // Work after a Stop needs the quit flag cleared again, which the first step does when it finds
    // the queue filled and no thread running.
    ASSERT_TRUE(RunFramesUntil([&] { return later->IsDone(); }));
    later->Release();
}

TEST_F(PreloadManagerTest, UnloadUnusedAssetsIsDoneOnlyAfterAMainThreadStepCollected)
{
    Object* unused = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    const int unusedID = unused->GetInstanceID();
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::UnloadUnusedAssets();
    EXPECT_EQ("Garbage Collect Assets", operation->GetDebugName());
    EXPECT_FALSE(operation->IsDone());
    // One reference is the caller's and the other the queue's.
    EXPECT_EQ(2, operation->GetReferenceCount());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This operation goes through the global manager and not the fixture's, so RunFramesUntil,
    // which steps m_Manager, cannot drive it.
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        // The unused object must survive every step up to the one that completes the operation,
        // which shows that queueing alone collects nothing.
        EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(unusedID));
        GetPreloadManager().UpdatePreloadingSingleStep(false);
    }
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(unusedID));
    operation->Release();
    // Deletes the global manager, whose destructor stops its loading thread, so that it does not
    // run on into other tests.
    ReleasePreloadManager();
}
