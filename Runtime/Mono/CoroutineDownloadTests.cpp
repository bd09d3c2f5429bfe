// A coroutine that yields a download: resumed in the first delayed-call pass after the
// download is done, with its wait cleaned up once, against a loopback server.
#include "Runtime/Mono/Coroutine.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/LoopbackHttpServer.h"

namespace
{
// Adds a loopback server to the script fixture. A test routes a gated response, so it decides when
// the download can finish, and steps frames by hand to see in which one the coroutine resumes.
class CoroutineDownloadNet : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(m_Server.Start());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the server stops while the script environment still exists.
        m_Server.Stop();
        ScriptComponentFixture::TearDown();
    }

    // Returns the native download behind the probe's m_Download field, or null while the script
    // has not set it. No reference is taken, so a test that outlives the script's own must call
    // Retain.
    WWW* DownloadOf(MonoBehaviour& probe)
    {
        MonoObject* script = nullptr;
        mono_field_get_value(probe.GetInstance(), mono_class_get_field_from_name(probe.GetClass(), "m_Download"), &script);
        if (script == nullptr)
            return nullptr;
        WWW* download = nullptr;
        // The script object keeps its native pointer in its first field, the same place from which
        // the coroutine reads it when a download is yielded.
        memcpy(&download, reinterpret_cast<const char*>(script) + Scripting::kFirstFieldOffset, sizeof(download));
        return download;
    }

    LoopbackHttpServer m_Server;
};
}

TEST_F(CoroutineDownloadNet, YieldedDownloadResumesInTheFirstPassAfterItIsDone)
{
    LoopbackHttpServer::Response response;
    response.body = "level data";
    // The server sends "lev" and then holds back the rest, so the download is under way but cannot
    // finish until OpenGate.
    response.bytesBeforeGate = 3;
    m_Server.Route("/level", response);
    MonoBehaviour& probe = AddScript(MakeGameObject("Downloader"), "DownloadProbe");
    SetField(probe, "m_Url", MonoStringNew(m_Server.Url("/level")));
    // Taken before the coroutine starts, to show at the end that the wait left no delayed call
    // behind.
    const size_t callsBefore = GetDelayedCallManager().GetCallCount();

    probe.StartCoroutine("WaitDownload", nullptr);
    ASSERT_TRUE(m_Server.WaitForGateReached());
    WWW* download = DownloadOf(probe);
    ASSERT_NE(nullptr, download);
    EXPECT_EQ(2, download->GetReferenceCount()) << "the script's and the wait's";
    Frames(2, 0.02);
    // The first step ran inside StartCoroutine, hence w0 before the first frame mark; neither
    // frame resumed it.
    EXPECT_EQ("w0 |x |u |e |x |u |e", TakeLog());

    m_Server.OpenGate();
    // Finishing the download does not step the coroutine by itself; w1 is expected in the log of
    // the next frame.
    download->BlockUntilDone();
    ASSERT_TRUE(download->IsDone());
    Frame(0.02);
    EXPECT_EQ("|x |u w1:level data |e", TakeLog());
    EXPECT_EQ(1, download->GetReferenceCount()) << "the wait's reference went with its clean-up";
    EXPECT_EQ(callsBefore, GetDelayedCallManager().GetCallCount());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
    // One more frame shows that the continuation does not run a second time.
    Frame(0.02);
    EXPECT_EQ("|x |u |e", TakeLog());
}

TEST_F(CoroutineDownloadNet, WaitOfADestroyedBehaviourIsOnlyCleanedUp)
{
    LoopbackHttpServer::Response response;
    response.body = "never read";
    response.bytesBeforeGate = 0;
    m_Server.Route("/level", response);
    Korva::GameObject& owner = MakeGameObject("Downloader");
    MonoBehaviour& probe = AddScript(owner, "DownloadProbe");
    SetField(probe, "m_Url", MonoStringNew(m_Server.Url("/level")));
    probe.StartCoroutine("WaitDownload", nullptr);
    WWW* download = DownloadOf(probe);
    ASSERT_NE(nullptr, download);
    // The test's own reference keeps the download valid after its owner is destroyed.
    download->Retain();
    EXPECT_EQ("w0", TakeLog());
    // The behaviour goes while the coroutine still waits, so the completion below must release the
    // wait without logging w1.
    DestroyObjectHighLevel(&owner);
    m_Server.OpenGate();
    download->BlockUntilDone();
    Frame(0.02);
    EXPECT_EQ("|x |u |e", TakeLog());
    EXPECT_EQ(2, download->GetReferenceCount()) << "the test's and the collected script object's";
    download->Release();
}
