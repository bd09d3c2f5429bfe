// A bundle of 1 MB of text assets: loaded through the download cache from its entry folder
// (ours, the cached request's background load), against downloading the same stream from a
// loopback server and taking the bundle out of the download (the baseline), in the same run.
// Each iteration ends with the bundle unloaded; compare the two times for the ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
const int kTextAssetCount = 4;
// Together the assets hold 4 * 262144 = 1048576 characters of script; the object and stream
// formats add a little to that.
const size_t kTextAssetSize = 256 * 1024;

bool SwallowCachedBenchmarkLine(LogType, const char*, va_list) { return false; }

// The engine classes, a persistent manager, a home folder of its own and the served stream.
struct CachedBundleBenchmarkData
{
    std::string home;
    std::string url;
    LoopbackHttpServer server;

    CachedBundleBenchmarkData()
    {
        // Other code in the process may have set the classes up already, so a known TextAsset
        // class is taken to mean that all of them are registered. Registration comes before
        // InitializeAllClasses.
        if (Object::ClassIDToRTTI(kTextAssetClassID) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        InitializeStdConverters();
        if (GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        // mkdtemp writes the final name over the X characters, so the pattern is a writable array
        // and not a pointer to a literal. If it fails, home stays empty and the destructor deletes
        // nothing.
        char pattern[] = "/tmp/korva-cache-benchmark-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            home = pattern;

        DataFileBuilder builder;
        AssetBundleWriter writer(builder);
        for (int i = 0; i < kTextAssetCount; ++i)
        {
            TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            std::string script(kTextAssetSize, ' ');
            // The c / 13 term keeps the text from simply repeating every 26 letters, and i shifts
            // it so that the four assets differ. For i = 0, c = 13 gives (91 + 1) % 26 = 14, the
            // letter 'o'. No character is zero, so c_str() below passes the full length.
            for (size_t c = 0; c < script.size(); ++c)
                script[c] = (char)('a' + (c * 7 + c / 13 + (size_t)i) % 26);
            text->SetName(("text" + std::to_string(i)).c_str());
            text->SetScript(script.c_str());
            // Objects get the ids 2 to 5; AddAsset below must pair each name with the id used
            // here.
            builder.AddObject(2 + i, *text);
            DestroySingleObject(text);
            writer.AddAsset("text" + std::to_string(i), 2 + i, {});
        }
        writer.Finish("benchmark");
        dynamic_array<uint8_t> dataFile(kMemTempAlloc);
        builder.Build(dataFile);
        StreamFileDescription description;
        description.files.push_back({ "CAB-cache-benchmark", std::vector<uint8_t>(dataFile.begin(), dataFile.end()) });
        std::vector<uint8_t> stream;
        WriteStreamFile(description, stream);
        server.Start();
        LoopbackHttpServer::Response response;
        response.body.assign(stream.begin(), stream.end());
        server.Route("/benchmark.korva3d", response);
        url = server.Url("/benchmark.korva3d");
    }

    ~CachedBundleBenchmarkData()
    {
        server.Stop();
        if (!home.empty())
            DeleteFileOrDirectory(home);
    }
};

// Built on the first call and kept until the process exits, so both benchmarks, and each repeated
// run of one of them, share the same server, stream and home folder.
CachedBundleBenchmarkData& GetCachedBundleBenchmarkData()
{
    static CachedBundleBenchmarkData data;
    return data;
}

// HOME points at the benchmark's folder while the benchmark runs; the services start afresh.
class CachedBenchmarkHome
{
public:
    explicit CachedBenchmarkHome(const std::string& home)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // caching managers are released only after HOME has changed, so that the ones created next
        // start from the benchmark's folder.
        const char* previous = getenv("HOME");
        m_HadHome = previous != nullptr;
        m_PreviousHome = previous != nullptr ? previous : "";
        setenv("HOME", home.c_str(), 1);
        SetLogEntryHandler(&SwallowCachedBenchmarkLine);
        ReleaseCachingManagers();
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    ~CachedBenchmarkHome()
    {
        // The services go while HOME still names the benchmark's folder; the variable is put back
        // last. m_HadHome tells an unset HOME from an empty one.
        ReleasePreloadManager();
        ReleaseCachingManagers();
        SetLogEntryHandler(nullptr);
        if (m_HadHome)
            setenv("HOME", m_PreviousHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    bool m_HadHome;
    std::string m_PreviousHome;
};

// Polls as a frame loop would, without the request's own waits.
AssetBundle* CachedRequestBundle(WWWCached& request)
{
    // Each IsDone call moves the request one step on, so this loop is what drives it. By the time
    // it ends GetAssetBundle has nothing left to wait for, and a failed request gives null.
    while (!request.IsDone())
    {
        KorvaWebStream::UpdateAllKorvaWebStreams();
        GetPreloadManager().UpdatePreloading();
        std::this_thread::yield();
    }
    return request.GetAssetBundle();
}

void BM_CachedBundle_LoadFromCache(benchmark::State& state)
{
    CachedBundleBenchmarkData& data = GetCachedBundleBenchmarkData();
    CachedBenchmarkHome home(data.home);
    // The first request fills the entry; every timed one is served from it.
    {
        // This runs outside the timed loop. The home folder outlives the function, so on a
        // repeated run the fill itself may already find its entry.
        WWWCached* fill = KORVA_NEW(WWWCached, kMemCurl)(data.url.c_str(), 1, 0);
        AssetBundle* bundle = CachedRequestBundle(*fill);
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
        fill->Release();
    }
    // Requests made by the fill or by earlier runs are subtracted, so the counter stays 0 as long
    // as the cache serves every timed iteration. Any other value means that downloads were timed
    // too.
    const size_t requestsBefore = data.server.Requests().size();
    for (auto _ : state)
    {
        WWWCached* request = KORVA_NEW(WWWCached, kMemCurl)(data.url.c_str(), 1, 0);
        AssetBundle* bundle = CachedRequestBundle(*request);
        // SkipWithError does not leave the loop body: the request is still released below, and the
        // loop ends at its next step. On success the bundle has to be unloaded, because files that
        // are still loaded would make the next request fail.
        if (bundle == nullptr)
            state.SkipWithError("no bundle from the cache");
        else
            UnloadAssetBundle(*bundle, true);
        request->Release();
    }
    state.counters["requests"] = (double)(data.server.Requests().size() - requestsBefore);
}
// Much of the work happens on other threads, so wall-clock time is measured and not the main
// thread's CPU time.
BENCHMARK(BM_CachedBundle_LoadFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CachedBundle_DownloadFromServer(benchmark::State& state)
{
    CachedBundleBenchmarkData& data = GetCachedBundleBenchmarkData();
    CachedBenchmarkHome home(data.home);
    for (auto _ : state)
    {
        // Null post data with length -1 makes this a plain GET; null data with a length above 0
        // would be refused as an error.
        WWW* download = WWW::Create(data.url.c_str(), nullptr, -1, WWW::WWWHeaders());
        while (!download->IsDone())
        {
            KorvaWebStream::UpdateAllKorvaWebStreams();
            std::this_thread::yield();
        }
        // Taking the bundle out is part of the timed work, as it is in the cached benchmark, so
        // both times cover the way from URL to unloaded bundle.
        AssetBundle* bundle = ExtractAssetBundle(*download);
        if (bundle == nullptr)
            state.SkipWithError("no bundle from the download");
        else
            UnloadAssetBundle(*bundle, true);
        download->Release();
    }
}
BENCHMARK(BM_CachedBundle_DownloadFromServer)->Unit(benchmark::kMillisecond)->UseRealTime();
}
