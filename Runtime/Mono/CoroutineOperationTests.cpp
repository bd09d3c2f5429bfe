// Coroutines that wait for an asynchronous operation: resumed by its completion, at once in the
// next frame when it is done already, refused a second waiter, and released when stopped.
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "bindings/AsyncOperation/AsyncOperationBindings.h"

#include <string>

namespace
{
// An operation whose completion the test decides.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void Complete()
    {
        m_Done = true;
        InvokeCoroutine();
    }

private:
    bool m_Done = false;
};

// The probe waits on the engine assembly's own operation handle, which holds one reference
// of its own until the collector finalizes it.
class CoroutineOperations : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        m_Operation = KORVA_NEW(ManualOperation, kMemFile)();
        m_Operation->Retain();
        MonoObject* handle = CreateScriptingAsyncOperation(m_Operation);
        ASSERT_NE(nullptr, handle);
        ASSERT_EQ(GetMonoManager().GetCommonClasses().asyncOperation, mono_object_get_class(handle));
        // Held here, so that no collection during the test drops the handle's reference.
        m_HandleHold = mono_gchandle_new(handle, false);
        m_Probe = &AddScript(MakeGameObject("Waiter"), "OperationProbe");
        SetField(*m_Probe, "m_Operation", handle);
    }
    void TearDown() override
    {
        ScriptComponentFixture::TearDown();
        // Only the test's reference and the handle's are left.
        EXPECT_EQ(2, m_Operation->GetReferenceCount());
        mono_gchandle_free(m_HandleHold);
        m_Operation->Release();
    }
    ManualOperation* m_Operation = nullptr;
    MonoBehaviour* m_Probe = nullptr;
    uint32_t m_HandleHold = 0;
};
}

TEST_F(CoroutineOperations, CompletionResumesTheWaitingCoroutine)
{
    m_Probe->StartCoroutine("WaitOperation", nullptr);
    EXPECT_TRUE(m_Operation->HasCoroutineCallback());
    const int held = m_Operation->GetReferenceCount();
    Frames(2, 0.02);
    EXPECT_EQ("op0 |x |u |e |x |u |e", TakeLog());
    m_Operation->Complete();
    EXPECT_EQ("op1", TakeLog());
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(held - 1, m_Operation->GetReferenceCount());
    EXPECT_TRUE(m_Probe->GetActiveCoroutines().empty());
}

TEST_F(CoroutineOperations, FinishedOperationResumesInTheNextFrame)
{
    m_Operation->Complete();
    m_Probe->StartCoroutine("WaitOperation", nullptr);
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    Frame(0.02);
    EXPECT_EQ("op0 |x |u op1 |e", TakeLog());
}

TEST_F(CoroutineOperations, SecondWaiterIsRefusedAndWaitsOneFrame)
{
    m_Probe->StartCoroutine("WaitOperation", nullptr);
    testing::internal::CaptureStdout();
    m_Probe->StartCoroutine("AlsoWaitOperation", nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.")) << output;
    Frame(0.02);
    EXPECT_EQ("op0 also0 |x |u also1 |e", TakeLog());
    m_Operation->Complete();
    EXPECT_EQ("op1", TakeLog());
}

TEST_F(CoroutineOperations, StoppedWaiterLeavesTheOperation)
{
    const int before = m_Operation->GetReferenceCount();
    m_Probe->StartCoroutine("WaitOperation", nullptr);
    m_Probe->StopAllCoroutines();
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(before, m_Operation->GetReferenceCount());
    EXPECT_TRUE(m_Probe->GetActiveCoroutines().empty());
    m_Operation->Complete();
    EXPECT_EQ("op0", TakeLog());
}

TEST_F(CoroutineOperations, WaiterOfADestroyedBehaviourIsOnlyCleanedUp)
{
    m_Probe->StartCoroutine("WaitOperation", nullptr);
    DestroyObjectHighLevel(m_Probe->GetGameObjectPtr());
    m_Probe = nullptr;
    m_Operation->Complete();
    EXPECT_EQ("op0", TakeLog());
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
}
