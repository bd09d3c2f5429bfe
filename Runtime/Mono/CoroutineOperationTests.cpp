// Coroutines that wait for an asynchronous operation: resumed by its completion, at once in the
// next frame when it is done already, refused a second waiter, and released when stopped.
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>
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

// The test assembly's operation handle stands in for the engine assembly's class while a test
// runs, so that these tests do not depend on the script API of asynchronous operations.
class CoroutineOperations : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        CommonScriptingClasses& common = const_cast<CommonScriptingClasses&>(GetMonoManager().GetCommonClasses());
        m_SavedOperationClass = common.asyncOperation;
        common.asyncOperation = ScriptClass("OperationHandle");
        m_Operation = KORVA_NEW(ManualOperation, kMemFile)();
        m_Probe = &AddScript(MakeGameObject("Waiter"), "OperationProbe");
        MonoObject* handle = mono_object_new(mono_domain_get(), ScriptClass("OperationHandle"));
        memcpy(reinterpret_cast<char*>(handle) + Scripting::kFirstFieldOffset, &m_Operation, sizeof(m_Operation));
        SetField(*m_Probe, "m_Operation", handle);
    }
    void TearDown() override
    {
        ScriptComponentFixture::TearDown();
        const_cast<CommonScriptingClasses&>(GetMonoManager().GetCommonClasses()).asyncOperation = m_SavedOperationClass;
        EXPECT_EQ(1, m_Operation->GetReferenceCount());
        m_Operation->Release();
    }
    MonoClass* m_SavedOperationClass = nullptr;
    ManualOperation* m_Operation = nullptr;
    MonoBehaviour* m_Probe = nullptr;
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
