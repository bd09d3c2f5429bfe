// Scripts download from a loopback server through KorvaEngine.WWW: bytes and text, a PNG body
// as a texture, a stream body as the same bundle twice, a disposed download, a header array
// with a dangling name, a refused empty POST and the default thread priority.
#include "bindings/Utils/UtilsBindings.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "bindings/Utils/NoteBundleStream.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Export/WWW.h"
#include "Tests/Framework/LoopbackHttpServer.h"

using namespace ServiceScripts;

namespace
{
// A PNG that libpng's development package ships.
const char* const kPackagedPNG = "/usr/share/doc/libpng-dev/examples/pngtest.png";

class WWWBindingsNet : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Server.Start()); }
    void TearDown() override { m_Server.Stop(); }

    void Route(const std::string& path, const std::string& body)
    {
        LoopbackHttpServer::Response response;
        response.body = body;
        m_Server.Route(path, response);
    }

    MonoObject* CallWithUrl(const char* method, const std::string& path)
    {
        void* arguments[] = { MonoStringNew(m_Server.Url(path)) };
        return Call("DownloadCases", method, arguments, 1);
    }

    std::string TextWithUrl(const char* method, const std::string& path)
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallWithUrl(method, path)));
    }

    // Starts the download in a script (through the starter), waits for it as a yield would, then
    // hands the script object to the reading case.
    MonoObject* ReadFinished(const char* method, const std::string& path, const char* starter = "Start")
    {
        MonoObject* download = CallWithUrl(starter, path);
        EXPECT_NE(nullptr, download);
        if (download == nullptr)
            return nullptr;
        const uint32_t hold = mono_gchandle_new(download, false);
        WWW* native = ScriptingObjectWithIntPtrField<WWW>(download).GetPtr();
        EXPECT_NE(nullptr, native);
        if (native != nullptr)
            native->BlockUntilDone();
        void* arguments[] = { download };
        MonoObject* result = Call("DownloadCases", method, arguments, 1);
        mono_gchandle_free(hold);
        return result;
    }

    std::string ReadFinishedText(const char* method, const std::string& path, const char* starter = "Start")
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(ReadFinished(method, path, starter)));
    }

    LoopbackHttpServer m_Server;
};

std::string FileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}

TEST_F(WWWBindingsNet, BytesTextAndSizeOfAFinishedDownload)
{
    Route("/greeting", "hello, player");
    EXPECT_EQ("13|hello, player|13|none", ReadFinishedText("BytesAndText", "/greeting"));
    ServiceLogRecorder log;
    // An error status: the data is refused with the error logged, and the error is readable.
    EXPECT_EQ("0||0|404 Not Found", ReadFinishedText("BytesAndText", "/missing"));
    EXPECT_NE(nullptr, log.Find("You are trying to load data from a www stream which had the following error when downloading.\n404 Not Found"));
}

TEST_F(WWWBindingsNet, PngBodyBecomesATexture)
{
    const std::string png = FileBytes(kPackagedPNG);
    ASSERT_FALSE(png.empty()) << kPackagedPNG;
    Route("/logo.png", png);
    Texture2D* texture = ReadOnlyScriptingObjectOfType<Texture2D>(ReadFinished("Texture", "/logo.png")).GetPtr();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(91, texture->GetDataWidth());
    EXPECT_EQ(69, texture->GetDataHeight());
    DestroySingleObject(texture);
}

TEST_F(WWWBindingsNet, StreamBodyGivesTheSameBundleTwice)
{
    Route("/notes.korva3d", NoteBundleStream("remember the milk", "CAB-notes"));
    AssetBundle* bundle = ReadOnlyScriptingObjectOfType<AssetBundle>(ReadFinished("Bundle", "/notes.korva3d")).GetPtr();
    ASSERT_NE(nullptr, bundle);
    TextAsset* note = dynamic_cast<TextAsset*>(bundle->GetImpl(kTextAssetClassID, "note"));
    ASSERT_NE(nullptr, note);
    EXPECT_STREQ("remember the milk", note->GetScript().c_str());
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWBindingsNet, DisposedDownloadRaises)
{
    Route("/greeting", "hello");
    EXPECT_EQ("WWW class has already been disposed.", ReadFinishedText("ReadAfterDispose", "/greeting"));
}

TEST_F(WWWBindingsNet, HeaderArrayOfThreeElementsSendsOneHeader)
{
    Route("/headers", "seen");
    EXPECT_EQ("4|seen|4|none", ReadFinishedText("BytesAndText", "/headers", "StartWithThreeElementHeaders"));
    const std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("7", requests[0].Header("X-Level"));
    EXPECT_EQ(0u, requests[0].HeaderCount("X-Dangling"));
}

TEST_F(WWWBindingsNet, EmptyPostIsRefusedAndFreshPriorityIsNormal)
{
    Route("/scores", "stored");
    EXPECT_EQ("True|Error when creating request. POST request with a zero-sized post buffer is not supported.", TextWithUrl("EmptyPostIsRefused", "/scores"));
    EXPECT_TRUE(m_Server.Requests().empty());
    EXPECT_EQ(2, Unbox<int>(CallWithUrl("DefaultPriority", "/scores")));
}
