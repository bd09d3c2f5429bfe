// Downloads against a hostile loopback server: crafted stream headers and bodies, sizes that
// lie, endless bodies, floods of header lines, redirects to other hosts and protocols, and
// URLs of protocols a download may not speak. Each test names the reply it sends.
#include "Runtime/Export/WWWCurl.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWWTestFixture.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Tests/Framework/HandBuiltStream.h"
#include "Tests/Framework/ProcessResources.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// A directory of one file "CAB-hostile" of the given size right behind it.
std::string OneFileDirectory(uint32_t fileSize)
{
    return HandBuiltOneFileDirectory("CAB-hostile", fileSize);
}

size_t FileMemory()
{
    return GetMemoryManager().GetAllocatedMemory(kMemFile);
}

// The download size limit for one test, put back afterwards.
class ScopedDownloadSizeLimit
{
public:
    explicit ScopedDownloadSizeLimit(uint64_t bytes) : m_Previous(GetDownloadSizeLimit()) { SetDownloadSizeLimit(bytes); }
    ~ScopedDownloadSizeLimit() { SetDownloadSizeLimit(m_Previous); }

private:
    uint64_t m_Previous;
};
}

TEST_F(WWWNet, OnlyHttpHttpsAndLocalFilesAreFetched)
{
    const std::string port = m_Server.Url("").substr(strlen("http://127.0.0.1:"));
    // Each of these would put a script's bytes on any port and report success.
    const std::string refused[] = {
        "gopher://127.0.0.1:" + port + "/1GET%20/secret",
        "dict://127.0.0.1:" + port + "/d:word",
        "telnet://127.0.0.1:" + port + "/",
        "ftp://127.0.0.1:" + port + "/file",
        "smtp://127.0.0.1:" + port + "/",
    };
    for (const std::string& url : refused)
    {
        DownloadHandle download(WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders()));
        ASSERT_TRUE(Eventually([&] { return download->IsDone(); })) << url;
        EXPECT_EQ(CURLE_UNSUPPORTED_PROTOCOL, AsCurl(*download).GetResult()) << url;
        EXPECT_NE(nullptr, download->GetError()) << url;
    }
    EXPECT_EQ(0, m_Server.ConnectionCount());

    char path[] = "/tmp/korva-www-file-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(5, write(descriptor, "local", 5));
    close(descriptor);
    DownloadHandle local(WWW::Create((std::string("file://") + path).c_str(), nullptr, -1, WWW::WWWHeaders()));
    EXPECT_EQ("local", BodyOf(*local));
    EXPECT_EQ(nullptr, local->GetError());
    unlink(path);
}

TEST_F(WWWNet, StreamHeaderIsLookedForInTheFirstDownloadBufferOnly)
{
    // Reply: a "KorvaRaw" header whose player version runs past the first 128 KiB, then a
    // directory. The decoder could never read it, so the body is plain data, not a failed stream.
    const std::string longVersion(kDownloadBufferSize + 1000, 'v');
    std::string late = HandBuiltStreamHeader("KorvaRaw", longVersion, 0, 0);
    const std::string directory = OneFileDirectory(0);
    late = HandBuiltStreamHeader("KorvaRaw", longVersion, (uint32_t)(late.size() + directory.size()), (uint32_t)directory.size()) + directory;
    m_Server.Route("/late-header", Body(late));
    // Reply: 16 MB after a signature and a version text that never ends.
    std::string endless = "KorvaWeb";
    endless.push_back('\0');
    AppendBigEndianWord(endless, 3);
    endless.append(16u << 20, 'x');
    m_Server.Route("/endless-version", Body(endless));

    const struct
    {
        const char* path;
        size_t size;
    } cases[] = { { "/late-header", late.size() }, { "/endless-version", endless.size() } };
    for (const auto& row : cases)
    {
        DownloadHandle download(WWW::Create(m_Server.Url(row.path).c_str(), nullptr, -1, WWW::WWWHeaders()));
        EXPECT_EQ(row.size, download->GetSize()) << row.path;
        EXPECT_EQ(nullptr, download->GetKorvaWebStream()) << row.path;
        EXPECT_EQ("", ErrorOf(*download)) << row.path;
    }
}

TEST_F(WWWNet, ManyShortHeaderLinesCostOnlyTheirBytes)
{
    // Reply: 60,000 header lines of five bytes, under libcurl's 300 KB bound on a response head.
    const int lineCount = 60000;
    LoopbackHttpServer::Response response = Body("done");
    response.rawHead = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < lineCount; ++i)
        response.rawHead += "a:b\r\n";
    response.rawHead += "Content-Length: 4\r\nConnection: close\r\n\r\n";
    m_Server.Route("/flood", response);

    const double cpuBefore = ProcessCpuSeconds();
    DownloadHandle download(WWW::Create(m_Server.Url("/flood").c_str(), nullptr, -1, WWW::WWWHeaders()));
    EXPECT_EQ("done", BodyOf(*download));
    EXPECT_EQ(nullptr, download->GetError());
    // Looking at all lines again for each new one took 20 s of processor time; each line once
    // takes milliseconds.
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 3.0);
    const std::string headers = download->GetResponseHeaders().c_str();
    size_t stored = 0;
    for (size_t at = headers.find("a:b\r\n\r\n"); at != std::string::npos; at = headers.find("a:b\r\n\r\n", at + 1))
        ++stored;
    EXPECT_EQ((size_t)lineCount, stored);
}

TEST_F(WWWNet, ScriptHeadersStayWithTheHostTheScriptNamed)
{
    LoopbackHttpServer other;
    ASSERT_TRUE(other.Start());
    other.Route("/target", Body("elsewhere"));
    m_Server.Route("/target", Body("here"));
    // Replies: a 302 to the same host, and a 302 to a server on another port.
    m_Server.Redirect("/moved-here", "/target");
    m_Server.Redirect("/moved-away", other.Url("/target"));
    WWW::WWWHeaders headers;
    headers["X-Api-Key"] = "secret";

    DownloadHandle here(WWW::Create(m_Server.Url("/moved-here").c_str(), nullptr, -1, headers));
    EXPECT_EQ("here", BodyOf(*here));
    DownloadHandle away(WWW::Create(m_Server.Url("/moved-away").c_str(), nullptr, -1, headers));
    EXPECT_EQ("elsewhere", BodyOf(*away));
    EXPECT_EQ(nullptr, away->GetError());

    std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
    ASSERT_EQ(3u, requests.size());
    for (const LoopbackHttpServer::Request& request : requests)
        EXPECT_EQ("secret", request.Header("X-Api-Key")) << request.path;
    requests = other.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0u, requests[0].HeaderCount("X-Api-Key"));
    other.Stop();
}

TEST_F(WWWNet, PostAnsweredWithARedirectGoesOnAsLibcurlWould)
{
    m_Server.Route("/post-303", Redirect(303, "See Other", "/result"));
    m_Server.Route("/post-307", Redirect(307, "Temporary Redirect", "/result"));
    m_Server.Route("/result", Body("result"));
    const std::string form = "score=12";
    const struct
    {
        const char* path;
        const char* method;
        const char* body;
    } cases[] = {
        // Asked for again as a GET, without the POST's Content-Length (a server would wait
        // for a body that never comes).
        { "/post-303", "GET", "" },
        { "/post-307", "POST", "score=12" },
    };
    for (const auto& row : cases)
    {
        const size_t before = m_Server.Requests().size();
        DownloadHandle download(WWW::Create(m_Server.Url(row.path).c_str(), form.data(), (int)form.size(), WWW::WWWHeaders()));
        ASSERT_TRUE(Eventually([&] { return download->IsDone(); })) << row.path;
        EXPECT_EQ("result", BodyOf(*download)) << row.path;
        const std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
        ASSERT_EQ(before + 2, requests.size()) << row.path;
        EXPECT_EQ(row.method, requests.back().method) << row.path;
        EXPECT_EQ(row.body, requests.back().body) << row.path;
        EXPECT_EQ(strlen(row.body) > 0 ? std::to_string(form.size()) : "", requests.back().Header("Content-Length")) << row.path;
    }
}

TEST_F(WWWNet, FoldedHeaderLinesAfterARedirectEndTheDownloadCleanly)
{
    m_Server.Route("/moved", Redirect(302, "Found", "/folded"));
    // The next response's lines continue a field before any field of its own, and then one of
    // its own: the redirect's headers, gone by then, must not be what they continue.
    const struct
    {
        const char* head;
        bool bodyKept;
    } cases[] = {
        { "HTTP/1.1 404 Not Found\r\n Folded: line\r\nContent-Length: 2\r\n\r\n", false },
        { "HTTP/1.1 200 OK\r\n\tFolded: line\r\nContent-Length: 2\r\n\r\n", false },
        { "HTTP/1.1 200 OK\r\nX-Long: one\r\n two\r\nContent-Length: 2\r\n\r\n", true },
    };
    for (const auto& row : cases)
    {
        LoopbackHttpServer::Response folded;
        folded.rawHead = row.head;
        folded.body = "no";
        m_Server.Route("/folded", folded);
        DownloadHandle download(WWW::Create(m_Server.Url("/moved").c_str(), nullptr, -1, WWW::WWWHeaders()));
        ASSERT_TRUE(Eventually([&] { return download->IsDone(); })) << row.head;
        if (row.bodyKept)
        {
            EXPECT_EQ(nullptr, download->GetError()) << row.head;
            EXPECT_EQ("no", BodyOf(*download)) << row.head;
        }
        else
            EXPECT_NE(nullptr, download->GetError()) << row.head;
    }
}

TEST(WWWRedirect, FollowsOnlyToHttpAndHttpsAndKeepsHeadersOnlyForTheSameOrigin)
{
    const struct
    {
        const char* from;
        const char* to;
        WWWCurl::RedirectCheck check;
    } cases[] = {
        { "http://example.com/a", "http://example.com/b?c", WWWCurl::kRedirectSameOrigin },
        { "http://Example.COM/a", "HTTP://example.com:80/b", WWWCurl::kRedirectSameOrigin },
        { "https://example.com/a", "https://example.com:443/b", WWWCurl::kRedirectSameOrigin },
        { "http://example.com/a", "http://example.org/a", WWWCurl::kRedirectOtherOrigin },
        { "http://example.com/a", "http://example.com:8080/a", WWWCurl::kRedirectOtherOrigin },
        { "http://example.com/a", "https://example.com/a", WWWCurl::kRedirectOtherOrigin },
        { "https://example.com/a", "http://example.com/a", WWWCurl::kRedirectRefused },
        { "https://example.com/a", "http://example.org/a", WWWCurl::kRedirectRefused },
        { "http://example.com/a", "file:///etc/passwd", WWWCurl::kRedirectRefused },
        { "http://example.com/a", "gopher://example.com/1", WWWCurl::kRedirectRefused },
        { "http://example.com/a", "not a url", WWWCurl::kRedirectRefused },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.check, WWWCurl::CheckRedirect(row.from, row.to)) << row.from << " -> " << row.to;
}

TEST_F(WWWNet, StreamStatingFourGigabytesGetsNoMemoryForThem)
{
    // Reply: 125 bytes of a "KorvaRaw" stream whose complete size says 4 GB.
    const std::string directory = OneFileDirectory(16);
    std::string body = HandBuiltStreamHeader("KorvaRaw", "korva-3", 0xFFFFFFF0u, (uint32_t)directory.size()) + directory;
    body.resize(125, 'p');
    m_Server.Route("/four-gigabytes", Body(body));
    const size_t memoryBefore = FileMemory();
    DownloadHandle download(WWW::Create(m_Server.Url("/four-gigabytes").c_str(), nullptr, -1, WWW::WWWHeaders()));
    download->BlockUntilDone();
    ASSERT_NE(nullptr, download->GetKorvaWebStream());
    EXPECT_TRUE(download->GetKorvaWebStream()->IsFinished());
    EXPECT_LT(FileMemory(), memoryBefore + (4u << 20));
    EXPECT_NE(std::string::npos, ErrorOf(*download).find("is above the download size limit of 1073741824 bytes"));
    EXPECT_TRUE(m_Log.Contains("is above the download size limit"));
}

TEST_F(WWWNet, StreamDecodingPastTheLimitIsRefused)
{
    // Reply: a small "KorvaWeb" body that decodes to 8 MB, with the limit at 4 MB.
    ScopedDownloadSizeLimit limit(4u << 20);
    StreamFileDescription description;
    description.files.push_back({ "CAB-zeros", std::vector<uint8_t>(8u << 20, 0) });
    std::vector<uint8_t> stream;
    ASSERT_TRUE(WriteStreamFile(description, stream));
    ASSERT_LT(stream.size(), 64u * 1024u);
    m_Server.Route("/expands", Body(std::string(stream.begin(), stream.end())));
    const size_t memoryBefore = FileMemory();
    DownloadHandle download(WWW::Create(m_Server.Url("/expands").c_str(), nullptr, -1, WWW::WWWHeaders()));
    download->BlockUntilDone();
    EXPECT_NE(std::string::npos, ErrorOf(*download).find("is above the download size limit of 4194304 bytes")) << ErrorOf(*download);
    EXPECT_LT(FileMemory(), memoryBefore + (4u << 20));
}

TEST_F(WWWNet, EndlessBodyEndsAtTheLimit)
{
    // Reply: 64 KiB pieces without end and without a Content-Length, with the limit at 4 MB.
    ScopedDownloadSizeLimit limit(4u << 20);
    LoopbackHttpServer::Response endless = Body(std::string(64 * 1024, 'e'));
    endless.bodyRepeat = LoopbackHttpServer::kEndless;
    endless.sendContentLength = false;
    m_Server.Route("/endless", endless);
    DownloadHandle download(WWW::Create(m_Server.Url("/endless").c_str(), nullptr, -1, WWW::WWWHeaders()));
    ASSERT_TRUE(Eventually([&] { return download->IsDone(); }));
    EXPECT_LE(download->GetSize(), (size_t)4u << 20);
    EXPECT_LE(AsCurl(*download).GetCapacity(), (size_t)4u << 20);
    EXPECT_EQ(0u, ErrorOf(*download).find("WWW: the body of ")) << ErrorOf(*download);
    EXPECT_NE(std::string::npos, ErrorOf(*download).find("larger than the download size limit of 4194304 bytes"));
    EXPECT_EQ(CURLE_WRITE_ERROR, AsCurl(*download).GetResult());
}

namespace
{
// A download whose body is a window on a reserved address range, so that sizes past 2 GB can
// be shown to the feeding code without 2 GB of memory.
class HugeBodyDownload : public WWW
{
public:
    HugeBodyDownload(const uint8_t* data) : WWW(false, 0, 0), m_Data(data), m_Size(0) {}

    bool Feed(size_t size, bool done)
    {
        m_Size = size;
        return FeedKorvaWebStream(done);
    }
    // As though the bytes up to there had been fed before.
    void SkipFedBytesTo(int32_t bytes) { m_BytesFed = bytes; }
    const std::string& Error() const { return m_Error; }

    const uint8_t* GetData() override { return m_Data; }
    const uint8_t* GetPartialData() const override { return m_Data; }
    size_t GetSize() override { return m_Size; }
    size_t GetPartialSize() const override { return m_Size; }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return 0.0f; }
    float GetUploadProgress() const override { return 0.0f; }
    const char* GetError() override { return m_Error.empty() ? nullptr : m_Error.c_str(); }
    void SetError(const char* error) override { m_Error = error; }
    const char* GetUrl() const override { return "http://127.0.0.1/huge"; }
    bool HasDownloadedOrMayBlock() override { return true; }
    void BlockUntilDone() override {}
    int GetType() const override { return kWWWTypeCurl; }
    bool IsDownloadingDone() const override { return true; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    std::string m_Error;
};
}

TEST(WWWStreamFeed, BodyPastTwoGigabytesIsRefusedInsteadOfReadFromBeforeTheBuffer)
{
    // 2 GB and a little reserved, readable only at both ends: the header at the start, the
    // last bytes below and above 2^31.
    const size_t reserved = ((size_t)1 << 31) + (2u << 20);
    uint8_t* body = static_cast<uint8_t*>(mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(MAP_FAILED, (void*)body);
    const size_t tail = ((size_t)1 << 31) - (1u << 20);
    ASSERT_EQ(0, mprotect(body, 1u << 20, PROT_READ | PROT_WRITE));
    ASSERT_EQ(0, mprotect(body + tail, reserved - tail, PROT_READ | PROT_WRITE));
    const std::string directory = OneFileDirectory(16);
    const std::string head = HandBuiltStreamHeader("KorvaRaw", "korva-3", 4096, (uint32_t)directory.size()) + directory;
    memcpy(body, head.data(), head.size());

    TestLogCapture log;
    HugeBodyDownload* download = KORVA_NEW(HugeBodyDownload, kMemCurl)(body);
    EXPECT_TRUE(download->Feed(64 * 1024, false));
    ASSERT_NE(nullptr, download->GetKorvaWebStream());
    download->SkipFedBytesTo(INT32_MAX - 4096);
    EXPECT_TRUE(download->Feed((size_t)INT32_MAX - 100, false));
    // Past 2^31 the 32-bit count of fed bytes would turn negative and the next feed would read
    // from 2 GB before the body.
    EXPECT_FALSE(download->Feed((size_t)INT32_MAX + 4096, false));
    EXPECT_FALSE(download->Feed((size_t)INT32_MAX + 8192, false));
    EXPECT_FALSE(download->Feed((size_t)INT32_MAX + 8192, true));
    EXPECT_EQ("WWW: the stream from http://127.0.0.1/huge is larger than 2147483647 bytes; the download ends.", download->Error());
    EXPECT_EQ(1, log.Count("is larger than 2147483647 bytes"));
    download->GetKorvaWebStream()->WaitForThreadDecompression();
    EXPECT_TRUE(download->GetKorvaWebStream()->IsFinished());
    download->Release();
    munmap(body, reserved);
}
