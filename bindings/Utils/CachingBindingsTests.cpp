// Scripts use the download cache through KorvaEngine.Caching on a temporary home folder: the
// space figures, the delay clamp, lookups that need a complete info file, the fixed answers,
// cleaning by name, the list of caches, the main-thread check, console output reaching the
// player log through KorvaLogWriter, and a cached download that hands out only its bundle.
#include "bindings/Utils/CachingBindings.h"

#include <string>
#include <thread>
#include <vector>

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "bindings/Utils/NoteBundleStream.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Export/WWW.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/TemporaryEnvironment.h"

using namespace ServiceScripts;

namespace
{
class CachingBindings : public TemporaryEnvironmentTest
{
protected:
    // Points HOME at a folder inside the temporary one, so the cache paths below resolve there and
    // not in the user's own home.
    CachingBindings() : TemporaryEnvironmentTest("korva-caching-bindings", { { "HOME", "home" } }) {}

    void SetUp() override
    {
        // The base class comes first because it provides m_Folder and the changed HOME. Managers
        // left from an earlier test are then dropped, so the next use creates them under the new
        // home.
        TemporaryEnvironmentTest::SetUp();
        ReleaseCachingManagers();
        m_Root = m_Folder + "/home/Library/Caches";
        m_CacheFolder = m_Root + "/org.korva.KorvaPlayer";
    }

    void TearDown() override
    {
        // The reverse of SetUp: the managers go while their folder still exists.
        ReleaseCachingManagers();
        TemporaryEnvironmentTest::TearDown();
    }

    // Creates the parent folders as well. A failed ASSERT returns from this helper only; the
    // failure is recorded but the calling test runs on.
    static void WriteText(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(DeleteLastPathNameComponent(path)));
        ASSERT_TRUE(WriteBytesToFile(text.data(), (int64_t)text.size(), path));
    }

    // The cast is unchecked, so this fits only script methods that return a string.
    static std::string Text(MonoObject* result) { return MonoStringToCpp(reinterpret_cast<MonoString*>(result)); }

    std::string CallText(const char* method, void** arguments = nullptr, int count = 0) { return Text(Call("CachingCases", method, arguments, count)); }

    std::string m_Root;
    std::string m_CacheFolder;
};

// The largest signed 64-bit value as text, which is what the limit reads as until one is set.
const char kNoLimit[] = "9223372036854775807";
}

TEST_F(CachingBindings, SpaceFreeIsTheMaximumLessTheSpaceUsed)
{
    // The parts are the free space, the maximum, the two figures for used space, the available
    // space and a flag. With nothing stored, free equals the maximum.
    EXPECT_EQ(std::string(kNoLimit) + "|" + kNoLimit + "|0|0|" + kNoLimit + "|True", CallText("SpaceFigures"));

    // One entry of known size, indexed before the figures are read.
    ReleaseCachingManagers();
    WriteText(m_CacheFolder + "/entry/CAB-x", std::string(300, 'x'));
    // The info file carries a current time stamp, so that the index does not drop the entry as
    // expired, then the number of file names and the names themselves.
    WriteText(m_CacheFolder + "/entry/__info", "-1\n" + std::to_string((long long)CachingManager::GenerateTimeStamp()) + "\n1\nCAB-x\n");
    // The used space is known only when the index has run; reading earlier could miss the entry.
    GetCachingManager().GetCurrentCache().WaitForIndex();
    // Measured rather than assumed, because the info file counts too. The 300 data bytes alone
    // would bring the free space to 100 - 300 = -200, and the info file takes it lower still.
    const int64_t used = GetFolderSizeRecursive(m_CacheFolder + "/entry");
    void* arguments[] = { nullptr };
    int64_t maximum = 100;
    arguments[0] = &maximum;
    const std::string expected = std::to_string(100 - used) + "|100|" + std::to_string(used) + "|" + std::to_string(used) + "|" + std::to_string(100 - used) + "|True";
    EXPECT_EQ(expected, CallText("LimitedSpace", arguments, 1)) << "negative while over the limit";
}

TEST_F(CachingBindings, ExpirationDelayIsClampedWithItsMessage)
{
    ServiceLogRecorder log;
    int seconds = 20000000;
    void* arguments[] = { &seconds };
    EXPECT_EQ(12960000, Unbox<int>(Call("CachingCases", "ClampedDelay", arguments, 1)));
    EXPECT_NE(nullptr, log.Find("Cache expiration may not be higher then 12960000"));
    // The argument array holds the address of this variable, so the next call passes 3600 without
    // the array being rebuilt. That value is under the limit and comes back unchanged.
    seconds = 3600;
    EXPECT_EQ(3600, Unbox<int>(Call("CachingCases", "ClampedDelay", arguments, 1)));
}

TEST_F(CachingBindings, VersionLookupsNeedACompleteInfoFile)
{
    // The start-up index deletes expired entries as it reaches them, and it lists the folder
    // whenever its thread gets to run: it has to be done before the entry is written. The
    // entry is a current one as well, so that only the info file decides the lookups.
    GetCachingManager().GetCurrentCache().WaitForIndex();
    const std::string url = "http://host/heroes.korva3d";
    int version = 4;
    // A string goes in as the object pointer itself, an integer as the address of its value.
    void* arguments[] = { MonoStringNew(url), &version };
    EXPECT_EQ("False|-1|False|False", CallText("Lookups", arguments, 2));

    // The entry folder is derived from both URL and version, so the same URL with another version
    // leads to a different entry.
    const std::string entry = m_CacheFolder + "/" + Cache::URLToPath(url.c_str(), version).c_str();
    const std::string now = std::to_string((long long)CachingManager::GenerateTimeStamp());
    WriteText(entry + "/CAB-h", "data");
    // Announces two names but lists one. The data file is there, yet the entry must still count as
    // not cached.
    WriteText(entry + "/__info", "-1\n" + now + "\n2\nCAB-h\n");
    EXPECT_EQ("False|-1|False|False", CallText("Lookups", arguments, 2)) << "a name is missing";
    // With the count corrected to 1 the first and last answers turn true, while the two in the
    // middle are fixed and stay as they were.
    WriteText(entry + "/__info", "-1\n" + now + "\n1\nCAB-h\n");
    // Deleting from the cache deletes nothing and the version is never known.
    EXPECT_EQ("True|-1|False|True", CallText("Lookups", arguments, 2));
    EXPECT_TRUE(IsFileCreated(entry + "/CAB-h"));
}

TEST_F(CachingBindings, CleaningByNameStaysInsideTheCachesFolder)
{
    WriteText(m_Folder + "/home/keep", "data");
    WriteText(m_Root + "/other.game/entry/CAB-x", "data");
    // An empty name would address the caches folder itself; ".." and "other.game/../.." both
    // resolve to its parent. Each must be refused before a valid name is accepted.
    for (const char* name : { "", "..", "other.game/../.." })
    {
        void* arguments[] = { MonoStringNew(name) };
        EXPECT_FALSE(Unbox<bool>(Call("CachingCases", "CleanNamed", arguments, 1))) << name;
    }
    EXPECT_TRUE(IsFileCreated(m_Folder + "/home/keep"));
    void* arguments[] = { MonoStringNew("other.game") };
    EXPECT_TRUE(Unbox<bool>(Call("CachingCases", "CleanNamed", arguments, 1)));
    EXPECT_FALSE(IsDirectoryCreated(m_Root + "/other.game"));

    WriteText(m_CacheFolder + "/entry/CAB-y", "data");
    // Lets the index thread finish with the folder before it is deleted.
    GetCachingManager().GetCurrentCache().WaitForIndex();
    EXPECT_TRUE(Unbox<bool>(Call("CachingCases", "CleanCurrent")));
    EXPECT_FALSE(IsDirectoryCreated(m_CacheFolder));
}

TEST_F(CachingBindings, IndexListsEveryCacheFolder)
{
    WriteText(m_Root + "/b.game/__info", "4000000000\n1\n0\n");
    WriteText(m_Root + "/a.game/entry/CAB-x", "data");
    // The current cache's own folder exists from the first use on.
    CallText("SpaceFigures");
    const std::string listed = CallText("Index");
    // Bytes grow while the index threads run: only the names and expiry are fixed.
    std::vector<std::string> names;
    // Splits the text at commas. For "a.game:4:True,b.game:9:True" the first item ends at 13 and
    // the next starts at 14; it has no comma after it, so its end becomes 27, the size, and start
    // = 28 ends the loop.
    for (size_t start = 0; start < listed.size();)
    {
        size_t end = listed.find(',', start);
        if (end == std::string::npos)
            end = listed.size();
        const std::string item = listed.substr(start, end - start);
        // The name is what precedes the first colon and the flag what follows the last, so the
        // byte figure between them is never compared.
        names.push_back(item.substr(0, item.find(':')));
        EXPECT_EQ("True", item.substr(item.rfind(':') + 1)) << item;
        start = end + 1;
    }
    // a.game comes first although b.game was written first, and the current cache's own folder is
    // not in the expected list.
    EXPECT_EQ((std::vector<std::string> { "a.game", "b.game" }), names) << listed;
}

TEST_F(CachingBindings, SwitchingCachingOffAndOn)
{
    GetCachingManager().GetCurrentCache().WaitForIndex();
    bool enabled = false;
    void* arguments[] = { &enabled };
    // Only the first part follows the switch; the second stays true in both states.
    EXPECT_EQ("False|True", CallText("Switch", arguments, 1));
    enabled = true;
    EXPECT_EQ("True|True", CallText("Switch", arguments, 1));
}

TEST_F(CachingBindings, MembersCheckTheMainThreadButTheLogWriterDoesNot)
{
    ServiceLogRecorder log;
    std::string raised;
    std::thread worker([&] {
        void* handle = AttachMonoThread(mono_get_root_domain());
        MonoObject* result = nullptr;
        // InvokeIn returns the exception's class name, or an empty string when the call succeeds,
        // so the same helper serves the refused call and the permitted one.
        raised = InvokeIn(TestClass("CachingCases"), "SpaceFreeAnywhere", nullptr, 0, &result);
        void* arguments[] = { MonoStringNew("written by a worker") };
        EXPECT_EQ("", InvokeIn(TestClass("CachingCases"), "WriteToConsole", arguments, 1, &result));
        DetachMonoThread(handle);
    });
    worker.join();
    EXPECT_EQ("System.ArgumentException", raised);
    EXPECT_NE(nullptr, log.Find("get_spaceFree can only be called from the main thread."));
    // Console text is looked up in the printed output, whereas the thread check's message is found
    // among the log entries.
    EXPECT_NE(std::string::npos, log.PrintedText().find("written by a worker"));
}

TEST_F(CachingBindings, ConsoleOutputReachesThePlayerLogAsItIs)
{
    ServiceLogRecorder log;
    // Contains a bare percent sign and two conversions; used as a format, these would read
    // arguments that were never passed.
    void* arguments[] = { MonoStringNew("100% sure: %s %d\n") };
    Call("CachingCases", "WriteToConsole", arguments, 1);
    EXPECT_NE(std::string::npos, log.PrintedText().find("100% sure: %s %d\n")) << log.PrintedText();
    EXPECT_NE(std::string::npos, log.PrintedText().find("and to the error writer")) << log.PrintedText();
}

namespace
{
class CachingBindingsNet : public CachingBindings
{
protected:
    // The cache load started the loading thread, which is attached to the script runtime: it
    // ends here, before the runtime shuts down.
    void TearDown() override
    {
        ReleasePreloadManager();
        CachingBindings::TearDown();
    }
};
}

TEST_F(CachingBindingsNet, CachedDownloadHandsOutOnlyItsBundle)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    LoopbackHttpServer::Response response;
    response.body = NoteBundleStream("kept in the cache", "CAB-cached-notes");
    server.Route("/notes.korva3d", response);
    // A running start-up index could still be working through the folder while the download stores
    // its entry.
    GetCachingManager().GetCurrentCache().WaitForIndex();

    int version = 1;
    void* arguments[] = { MonoStringNew(server.Url("/notes.korva3d")), &version };
    MonoObject* download = Call("CachingCases", "StartCached", arguments, 2);
    ASSERT_NE(nullptr, download);
    // The handle keeps the script object alive while the test works with the native pointer taken
    // from it; otherwise a collection could claim the object in between.
    const uint32_t hold = mono_gchandle_new(download, false);
    WWW* native = ScriptingObjectWithIntPtrField<WWW>(download).GetPtr();
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(WWW::kWWWTypeCached, native->GetType());
    // Blocks this thread until the download is complete, so the checks below need no polling.
    native->BlockUntilDone();

    ServiceLogRecorder log;
    void* downloadArgument[] = { download };
    EXPECT_EQ("True|True|0", Text(Call("CachingCases", "RawData", downloadArgument, 1)));
    EXPECT_NE(nullptr, log.Find("WWWCached data can only be accessed using the assetBundle property!"));
    AssetBundle* bundle = ReadOnlyScriptingObjectOfType<AssetBundle>(Call("DownloadCases", "Bundle", downloadArgument, 1)).GetPtr();
    ASSERT_NE(nullptr, bundle);
    // Looks the asset up by class and by the name under which NoteBundleStream indexed it.
    TextAsset* note = dynamic_cast<TextAsset*>(bundle->GetImpl(kTextAssetClassID, "note"));
    ASSERT_NE(nullptr, note);
    EXPECT_STREQ("kept in the cache", note->GetScript().c_str());
    // Passing true destroys the loaded objects too, so the note must not be used after this. The
    // handle is released only once the bundle is gone.
    UnloadAssetBundle(*bundle, true);
    mono_gchandle_free(hold);

    int cachedVersion = 1;
    void* lookup[] = { MonoStringNew(server.Url("/notes.korva3d")), &cachedVersion };
    // Same URL and version as the download, so the stored entry is found: this time the info file
    // was written by the download itself and not by the test.
    EXPECT_EQ("True|-1|False|True", CallText("Lookups", lookup, 2));
    // A single request shows that neither opening the bundle nor the lookups went back to the
    // server.
    EXPECT_EQ(1u, server.Requests().size());
    server.Stop();
}
