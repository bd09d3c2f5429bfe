// The operation handle: its reference count, the waiting coroutine's resumption and clean-up
// (once, only while the behaviour lives, safe when the clean-up drops the last reference), the
// defaults of a handle without priority or scene activation, and completion publication.
#include "Runtime/Misc/AsyncOperation.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"

namespace
{
// Counts its own destruction so that tests see when the last reference went.
class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(int* destroyedCount) : m_DestroyedCount(destroyedCount) {}
    ~CountedOperation() override { ++*m_DestroyedCount; }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }

private:
    int* m_DestroyedCount;
};

// Makes the protected publication steps callable from a test: Perform moves progress to one half
// without finishing, and Finish publishes completion.
class StepOperation : public PreloadManagerOperation
{
public:
    void Perform() override { SetProgress(0.5f); }
    KorvaStr GetDebugName() const override { return "step"; }
    void Finish() { PublishDone(); }
};

struct CoroutineRecord
{
    std::vector<int> resumedBehaviours;
    int cleanups = 0;
    // When set, the clean-up drops one reference on this operation, in place of a coroutine that
    // gives up its own.
    AsyncOperation* releaseOnCleanup = nullptr;
};

void RecordResume(Object* behaviour, void* userData)
{
    // The behaviour can be dereferenced without a check because InvokeCoroutine calls back only
    // with a non-null one.
    static_cast<CoroutineRecord*>(userData)->resumedBehaviours.push_back(behaviour->GetInstanceID());
}

void RecordCleanup(void* userData)
{
    CoroutineRecord* record = static_cast<CoroutineRecord*>(userData);
    ++record->cleanups;
    if (record->releaseOnCleanup != nullptr)
        record->releaseOnCleanup->Release();
}

class AsyncOperationTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The fixture holds the creator's reference. The counter lives in the fixture, not in the
        // operation, so it can still be read after the deletion.
        m_Operation = KORVA_NEW(CountedOperation, kMemFile)(&m_Destroyed);
        m_Behaviour = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    }

    void TearDown() override
    {
        // A test that dropped the last reference left the counter at 1, and another Release would
        // then touch freed memory.
        if (m_Destroyed == 0)
            m_Operation->Release();
        // A test that destroys the behaviour itself sets the pointer to null, so it is not
        // destroyed twice.
        if (m_Behaviour != nullptr)
            DestroySingleObject(m_Behaviour);
        ObjectRegistryFixture::TearDown();
    }

    int m_Destroyed = 0;
    AsyncOperation* m_Operation = nullptr;
    Object* m_Behaviour = nullptr;
    CoroutineRecord m_Record;
};
}

TEST_F(AsyncOperationTest, LastReleaseDestroysAndRetainKeepsAlive)
{
    // The count goes from 1 to 2 and back to 1, so the operation survives until the second Release
    // takes it to 0.
    m_Operation->Retain();
    m_Operation->Release();
    EXPECT_EQ(0, m_Destroyed);
    EXPECT_EQ(1, m_Operation->GetReferenceCount());
    m_Operation->Release();
    EXPECT_EQ(1, m_Destroyed);
}

TEST_F(AsyncOperationTest, InvokeWithoutRegistrationDoesNothing)
{
    // Both calls return at their check for a null callback, so neither the reference count nor the
    // registration changes.
    m_Operation->InvokeCoroutine();
    m_Operation->CleanupCoroutine();
    EXPECT_EQ(0, m_Destroyed);
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
}

TEST_F(AsyncOperationTest, InvokeResumesTheBehaviourOnceAndCleansUp)
{
    m_Operation->SetCoroutineCallback(&RecordResume, m_Behaviour, &m_Record, &RecordCleanup);
    EXPECT_TRUE(m_Operation->HasCoroutineCallback());
    m_Operation->InvokeCoroutine();
    // The first call cleared the registration, so this one finds no callback and both recorded
    // counts stay at 1.
    m_Operation->InvokeCoroutine();
    ASSERT_EQ(1u, m_Record.resumedBehaviours.size());
    EXPECT_EQ(m_Behaviour->GetInstanceID(), m_Record.resumedBehaviours[0]);
    EXPECT_EQ(1, m_Record.cleanups);
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
}

TEST_F(AsyncOperationTest, DestroyedOrMissingBehaviourIsCleanedUpWithoutResuming)
{
    // Without a behaviour nothing can be resumed; a destroyed one is not resumed either.
    m_Operation->SetCoroutineCallback(&RecordResume, nullptr, &m_Record, &RecordCleanup);
    // This registration stored ID 0, so no lookup is made and control goes straight to the
    // clean-up, the first of the two expected below.
    m_Operation->InvokeCoroutine();
    m_Operation->SetCoroutineCallback(&RecordResume, m_Behaviour, &m_Record, &RecordCleanup);
    // The behaviour is destroyed after it was registered, so the stored ID is a real one that no
    // longer leads to an object when the coroutine is invoked.
    DestroySingleObject(m_Behaviour);
    m_Behaviour = nullptr;
    m_Operation->InvokeCoroutine();
    EXPECT_TRUE(m_Record.resumedBehaviours.empty());
    EXPECT_EQ(2, m_Record.cleanups);
}

TEST_F(AsyncOperationTest, CleanupCoroutineCleansUpWithoutResuming)
{
    m_Operation->SetCoroutineCallback(&RecordResume, m_Behaviour, &m_Record, &RecordCleanup);
    m_Operation->CleanupCoroutine();
    // The clean-up already cleared the registration. Invoking now must add neither a resume nor a
    // second clean-up.
    m_Operation->InvokeCoroutine();
    EXPECT_TRUE(m_Record.resumedBehaviours.empty());
    EXPECT_EQ(1, m_Record.cleanups);
}

TEST_F(AsyncOperationTest, CleanupMayReleaseTheLastReference)
{
    // The coroutine's clean-up releases its reference; here it is the last one.
    m_Record.releaseOnCleanup = m_Operation;
    m_Operation->SetCoroutineCallback(&RecordResume, m_Behaviour, &m_Record, &RecordCleanup);
    // The count falls from 1 to 0 inside the clean-up, so InvokeCoroutine has to finish on its
    // local copies without touching a member. TearDown then sees the counter at 1 and skips its
    // own Release.
    m_Operation->InvokeCoroutine();
    EXPECT_EQ(1, m_Destroyed);
    EXPECT_EQ(1u, m_Record.resumedBehaviours.size());
}

TEST_F(AsyncOperationTest, HandleWithoutPriorityOrActivationIgnoresSetters)
{
    // CountedOperation overrides neither pair, so the base setters discard 7 and false, and the
    // getters keep answering 0 and true.
    m_Operation->SetPriority(7);
    m_Operation->SetAllowSceneActivation(false);
    EXPECT_EQ(0, m_Operation->GetPriority());
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
}

TEST(PreloadManagerOperation, StoresPriorityAndPublishesProgressBeforeDone)
{
    StepOperation* operation = KORVA_NEW(StepOperation, kMemFile)();
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(0.0f, operation->GetProgress());
    operation->SetPriority(-3);
    EXPECT_EQ(-3, operation->GetPriority());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    EXPECT_FALSE(operation->MustCompleteNextFrame());
    // Progress and completion are separate: this stores 0.5 but leaves done false until Finish
    // publishes it.
    operation->Perform();
    EXPECT_EQ(0.5f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    operation->Finish();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // This is the creator's reference and the only one, so the operation is deleted here.
    operation->Release();
}
