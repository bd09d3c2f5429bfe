// Downloads against a loopback server started by each test: GET and POST, refused requests,
// error statuses (also after a redirect), redirect limits, cancelling (also of a request that
// gets no answer), an untrusted HTTPS peer, lying sizes, and stream-file bodies decoded while
// they arrive.
#include "Runtime/Export/WWWCurl.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "Runtime/Export/WWWTestFixture.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

// Runs real transfers through WWW::Create and reads the outcome back through the WWW interface or,
// for curl result codes and buffer capacity, through AsCurl. A typical test adds routes to
// m_Server, creates the download, waits for it through BodyOf or BlockUntilDone, and then checks
// the download and the requests the server recorded. Tests of an unfinished state hold a response
// back with bytesBeforeGate, wait for the gate and look at the download before they open it.
// SilentServer stands in for m_Server where no answer may come at all.
TEST_F(WWWNet, GetKeepsTheResponseHeadersAndSendsCleanRequestHeaders)
{
    LoopbackHttpServer::Response response = Body("hello");
    response.headers.push_back({ "X-Korva-Test", "kept" });
    m_Server.Route("/hello", response);
    WWW::WWWHeaders headers;
    headers["X-Game"] = "racer";
    // A value from a script may not start a header of its own.
    headers["X-Injected"] = "a\r\nX-Evil: 1";
    DownloadHandle download(WWW::Create(m_Server.Url("/hello").c_str(), nullptr, -1, headers));

    // Comes first because BodyOf waits for the download; the checks below then see its final
    // state.
    EXPECT_EQ("hello", BodyOf(*download));
    EXPECT_EQ(nullptr, download->GetError());
    EXPECT_EQ(0, AsCurl(*download).GetResult());
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(0.0, download->GetETA());
    const std::string received = download->GetResponseHeaders().c_str();
    // The kept text puts an extra line break after the status line and after the header, hence the
    // doubled \r\n in both searches.
    EXPECT_EQ(0u, received.find("HTTP/1.1 200 OK\r\n\r\n")) << received;
    EXPECT_NE(std::string::npos, received.find("X-Korva-Test: kept\r\n\r\n")) << received;

    const std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("racer", requests[0].Header("X-Game"));
    // Only the line break is dropped from the value, which joins "a" and "X-Evil: 1" into one
    // header; the count of 0 below shows that no second header came of it.
    EXPECT_EQ("aX-Evil: 1", requests[0].Header("X-Injected"));
    EXPECT_EQ(0u, requests[0].HeaderCount("X-Evil"));
    EXPECT_EQ(0u, requests[0].Header("User-Agent").find("KorvaPlayer/4.3.3f1 ("));
}

TEST_F(WWWNet, PostSendsItsBodyWithItsLength)
{
    m_Server.Route("/scores", Body("stored"));
    const std::string payload = "name=ace&score=9001";
    // The length is passed apart from the data, since data() carries no size of its own; the 19
    // characters here must come back as a Content-Length of 19.
    DownloadHandle download(WWW::Create(m_Server.Url("/scores").c_str(), payload.data(), (int)payload.size(), WWW::WWWHeaders()));
    EXPECT_EQ("stored", BodyOf(*download));
    EXPECT_EQ(1.0f, download->GetUploadProgress());
    const std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ(payload, requests[0].body);
    EXPECT_EQ(std::to_string(payload.size()), requests[0].Header("Content-Length"));
}

// Both requests are turned down at creation: they are done at once, with an error and full
// progress, and nobody has to wait for them. The plain GETs in the other tests pass null data with
// -1, so a length of 0 or more is what asks for a POST.
TEST_F(WWWNet, RefusedRequestsNeverReachTheNetwork)
{
    const struct
    {
        const char* name;
        const char* data;
        int length;
        const char* error;
    } cases[] = {
        { "zero-length POST", "", 0, "Error when creating request. POST request with a zero-sized post buffer is not supported." },
        { "null data with a length", nullptr, 5, "Internal error when creating request. Post data is NULL but length is larger than 0" },
    };
    // The route exists so that a request that did go out would be answered and recorded, and the
    // last check would fail.
    m_Server.Route("/never", Body("no"));
    for (const auto& row : cases)
    {
        DownloadHandle download(WWW::Create(m_Server.Url("/never").c_str(), row.data, row.length, WWW::WWWHeaders()));
        EXPECT_EQ(row.error, ErrorOf(*download)) << row.name;
        // No curl result code is negative, so -1 tells a request that was never run from one that
        // ran and failed.
        EXPECT_EQ(-1, AsCurl(*download).GetResult()) << row.name;
        EXPECT_TRUE(download->IsDone()) << row.name;
        EXPECT_EQ(1.0f, download->GetProgress()) << row.name;
        EXPECT_EQ(0u, download->GetSize()) << row.name;
    }
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(WWWNet, ErrorStatusIsTheErrorAndTheBodyIsStillReceived)
{
    LoopbackHttpServer::Response failing = Body("oops");
    failing.status = 500;
    failing.reason = "Internal Server Error";
    m_Server.Route("/broken", failing);
    m_Server.Route("/fine", Body("fine"));
    // No route is set for /gone, so the server's own 404 page, "no such page", ends this chain.
    m_Server.Redirect("/moved-away", "/gone");
    m_Server.Redirect("/moved-fine", "/fine");
    // The status line after its first blank, up to its line feed: the carriage return stays.
    const struct
    {
        const char* name;
        const char* path;
        // An empty text stands for no error, because ErrorOf turns a null error into an empty
        // string.
        const char* error;
        const char* body;
    } cases[] = {
        { "status 500", "/broken", "500 Internal Server Error\r", "oops" },
        // The first status line was a 302: the final one decides.
        { "redirect to a 404", "/moved-away", "404 Not Found\r", "no such page" },
        { "redirect to a 200", "/moved-fine", "", "fine" },
    };
    for (const auto& row : cases)
    {
        DownloadHandle download(WWW::Create(m_Server.Url(row.path).c_str(), nullptr, -1, WWW::WWWHeaders()));
        EXPECT_EQ(row.body, BodyOf(*download)) << row.name;
        EXPECT_EQ(strlen(row.body), download->GetSize()) << row.name;
        EXPECT_EQ(row.error, ErrorOf(*download)) << row.name;
        // ErrorOf can't tell null from an empty string, so this asks for the pointer itself:
        // success must give null, and an error must not.
        EXPECT_EQ(row.error[0] == '\0', download->GetError() == nullptr) << row.name;
    }
}

// Covers two ways a redirect has to end in a curl error: too many hops, and a target whose scheme
// is not allowed. Neither may leave any body behind.
TEST_F(WWWNet, RedirectsAreLimitedAndStayOnHttp)
{
    m_Server.Redirect("/loop", "/loop");
    m_Server.Redirect("/to-file", "file:///etc/hostname");
    const struct
    {
        const char* name;
        const char* path;
        int result;
    } cases[] = {
        { "a loop", "/loop", CURLE_TOO_MANY_REDIRECTS },
        { "to a local file", "/to-file", CURLE_UNSUPPORTED_PROTOCOL },
    };
    for (const auto& row : cases)
    {
        DownloadHandle download(WWW::Create(m_Server.Url(row.path).c_str(), nullptr, -1, WWW::WWWHeaders()));
        // The result code is read only after the transfer has ended.
        download->BlockUntilDone();
        EXPECT_EQ(row.result, AsCurl(*download).GetResult()) << row.name;
        EXPECT_NE(nullptr, download->GetError()) << row.name;
        EXPECT_EQ(0u, download->GetSize()) << row.name;
    }
    // The loop may cost its first request and kMaxRedirects followed ones, and /to-file one more,
    // which makes kMaxRedirects + 2 for both rows together.
    EXPECT_LE(m_Server.Requests().size(), (size_t)WWWCurl::kMaxRedirects + 2);
}

TEST_F(WWWNet, CancelAbortsARunningDownloadAndOnlyNamesAFinishedOne)
{
    LoopbackHttpServer::Response slow = Body(std::string(1 << 20, 'x'));
    // The server sends 1000 bytes of the 1 MiB body and then holds the rest until OpenGate, so the
    // download can't finish by itself before the cancel.
    slow.bytesBeforeGate = 1000;
    m_Server.Route("/slow", slow);
    DownloadHandle download(WWW::Create(m_Server.Url("/slow").c_str(), nullptr, -1, WWW::WWWHeaders()));
    ASSERT_TRUE(m_Server.WaitForGateReached());
    // Reaching the gate says only that the server has sent its bytes; the download's thread may
    // still have to store them, so the size is polled.
    ASSERT_TRUE(Eventually([&] { return download->GetPartialSize() >= 1000; }));
    EXPECT_FALSE(download->IsDone());
    download->Cancel();
    // Ends without the rest of the body: the gate is still closed.
    download->BlockUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("WWW request was cancelled", ErrorOf(*download));
    EXPECT_LT(download->GetSize(), (size_t)(1 << 20));
    m_Server.OpenGate();

    m_Server.Route("/done", Body("done"));
    DownloadHandle finished(WWW::Create(m_Server.Url("/done").c_str(), nullptr, -1, WWW::WWWHeaders()));
    EXPECT_EQ("done", BodyOf(*finished));
    // Cancelling after the end changes only the error text; the four bytes already received stay
    // readable.
    finished->Cancel();
    EXPECT_EQ("WWW request was cancelled", ErrorOf(*finished));
    EXPECT_EQ("done", BodyOf(*finished));
}

namespace
{
// A loopback listener that takes one connection and its request and never answers.
class SilentServer
{
public:
    // A descriptor of -1 was never opened, so a server whose Start or TakeRequest failed can still
    // be destroyed.
    ~SilentServer()
    {
        if (m_Client >= 0)
            close(m_Client);
        if (m_Listener >= 0)
            close(m_Listener);
    }

    // Has to succeed before Url is used, because m_Port is known only afterwards.
    bool Start()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one;
        // getsockname then writes the chosen port back into the same structure.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, (sockaddr*)&address, sizeof(address)) != 0 || listen(m_Listener, 4) != 0
            || getsockname(m_Listener, (sockaddr*)&address, &length) != 0)
            return false;
        m_Port = ntohs(address.sin_port);
        return true;
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/silent"; }

    // Waits, with a bound, for the connection and the whole request head.
    bool TakeRequest()
    {
        // Set before the wait for the connection, so the time spent there counts against reading
        // the head too.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        pollfd waiting { m_Listener, POLLIN, 0 };
        // The listener becomes readable when a connection is pending, so accept does not block
        // after a poll that returned 1.
        if (poll(&waiting, 1, 10000) != 1 || (m_Client = accept(m_Listener, nullptr, nullptr)) < 0)
            return false;
        std::string head;
        // The head may arrive in several pieces, and the blank line that ends it may be split
        // between two of them, so the search runs over all the text gathered so far.
        while (head.find("\r\n\r\n") == std::string::npos)
        {
            pollfd reading { m_Client, POLLIN, 0 };
            char bytes[512];
            // A poll that sees nothing for 100 ms counts as 0 bytes, which brings the loop back to
            // the deadline check instead of blocking in recv.
            const ssize_t got = poll(&reading, 1, 100) == 1 ? recv(m_Client, bytes, sizeof(bytes), 0) : 0;
            if (got < 0 || std::chrono::steady_clock::now() > deadline)
                return false;
            head.append(bytes, (size_t)std::max<ssize_t>(got, 0));
        }
        return true;
    }

private:
    int m_Listener = -1;
    int m_Client = -1;
    int m_Port = 0;
};
}

// A connection that sends nothing calls no libcurl callback: the abort flag alone was seen only
// at libcurl's next progress call, up to a second away, and a dispose on the main thread
// waited for it.
TEST_F(WWWNet, DisposingOrCancellingADownloadThatGetsNoAnswerEndsItAtOnce)
{
    for (const bool cancel : { false, true })
    {
        SCOPED_TRACE(cancel ? "cancelled, then waited for" : "released");
        // Lives until the end of the pass, so its connection stays open while the time is taken
        // and a closed peer can't be what ends the download.
        SilentServer server;
        ASSERT_TRUE(server.Start());
        // A plain pointer, not a DownloadHandle: one of the two ways under test is Release itself,
        // and a handle would release the download a second time.
        WWW* download = WWW::Create(server.Url().c_str(), nullptr, -1, WWW::WWWHeaders());
        // The clock starts only once the request has arrived, when the download has nothing left
        // to do but wait for an answer.
        ASSERT_TRUE(server.TakeRequest());
        const auto start = std::chrono::steady_clock::now();
        if (cancel)
        {
            download->Cancel();
            download->BlockUntilDone();
        }
        else
            download->Release();
        // libcurl's first look after the request comes 0.2 s later, the next ones a second
        // apart; a wake-up takes well under a tenth of a second even on a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        // After the other branch the pointer has been released and may not be used any more.
        if (cancel)
        {
            EXPECT_EQ("WWW request was cancelled", ErrorOf(*download));
            download->Release();
        }
    }
}

TEST_F(WWWNet, UntrustedHttpsServerIsRefused)
{
    // A writable array, since mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/korva-tls-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string certificate = std::string(folder) + "/server.pem";
    const std::string key = std::string(folder) + "/server.key";
    ASSERT_TRUE(MakeSelfSignedCertificate(certificate, key));
    LoopbackHttpServer secure;
    ASSERT_TRUE(secure.Start(certificate, key));
    secure.Route("/secret", Body("secret"));
    {
        // The inner block releases the download before the server stops and its folder is deleted.
        DownloadHandle download(WWW::Create(secure.Url("/secret").c_str(), nullptr, -1, WWW::WWWHeaders()));
        EXPECT_EQ("", BodyOf(*download));
        // The certificate is self-signed, so no authority known to curl vouches for it.
        EXPECT_EQ(CURLE_PEER_FAILED_VERIFICATION, AsCurl(*download).GetResult());
        EXPECT_NE(nullptr, download->GetError());
    }
    // Verification fails during the TLS handshake, before any HTTP request is sent, so the server
    // has nothing to record.
    EXPECT_TRUE(secure.Requests().empty());
    secure.Stop();
    const std::string command = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(0, system(command.c_str()));
}

// A Content-Length header is only a claim by the server. The buffer reserved from it must stay
// within kMaxReservationFromHeader, whatever number it gives.
TEST_F(WWWNet, AnnouncedSizeReservesOnlyABoundedBuffer)
{
    const struct
    {
        const char* name;
        const char* contentLength;
        bool cutShort;
    } cases[] = {
        { "near 2 GB", "2000000000", true },
        { "negative", "-5", false },
    };
    for (const auto& row : cases)
    {
        // The body is exactly 10 bytes, which is the bound for the received size below.
        LoopbackHttpServer::Response liar = Body("ten bytes!");
        liar.contentLength = row.contentLength;
        m_Server.Route("/liar", liar);
        DownloadHandle download(WWW::Create(m_Server.Url("/liar").c_str(), nullptr, -1, WWW::WWWHeaders()));
        download->BlockUntilDone();
        EXPECT_LE(AsCurl(*download).GetCapacity(), WWWCurl::kMaxReservationFromHeader) << row.name;
        EXPECT_LE(download->GetSize(), 10u) << row.name;
        // With 2000000000 bytes announced and 10 sent, the transfer ends early and must report an
        // error. For -5 the test leaves open whether there is one.
        if (row.cutShort)
        {
            EXPECT_NE(nullptr, download->GetError()) << row.name;
        }
    }
}

TEST_F(WWWNet, NotFinishedDownloadMayNotHandOutDataUnlessItIsALocalFile)
{
    LoopbackHttpServer::Response slow = Body("late");
    // Zero holds back the whole body, so the download is surely unfinished when it is asked for
    // data.
    slow.bytesBeforeGate = 0;
    m_Server.Route("/late", slow);
    DownloadHandle download(WWW::Create(m_Server.Url("/late").c_str(), nullptr, -1, WWW::WWWHeaders()));
    ASSERT_TRUE(m_Server.WaitForGateReached());
    EXPECT_FALSE(download->HasDownloadedOrMayBlock());
    EXPECT_TRUE(m_Log.Contains("You are trying to load data from a www stream which has not completed the download yet."));
    m_Server.OpenGate();
    download->BlockUntilDone();
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());

    // Nothing waits for this download: a local file may block its caller, so the answer is true at
    // once. The upper-case scheme checks that letter case does not matter.
    DownloadHandle local(WWW::Create("FILE:///etc/hostname", nullptr, -1, WWW::WWWHeaders()));
    EXPECT_TRUE(local->HasDownloadedOrMayBlock());

    LoopbackHttpServer::Response failing = Body("");
    failing.status = 403;
    failing.reason = "Forbidden";
    m_Server.Route("/forbidden", failing);
    DownloadHandle refused(WWW::Create(m_Server.Url("/forbidden").c_str(), nullptr, -1, WWW::WWWHeaders()));
    refused->BlockUntilDone();
    // Drops the message logged for /late, so the next match can come only from the refused
    // download.
    m_Log.Clear();
    // Being finished is not enough: a download that ended with an error refuses its data as well,
    // and the log names the status.
    EXPECT_FALSE(refused->HasDownloadedOrMayBlock());
    EXPECT_TRUE(m_Log.Contains("which had the following error when downloading.\n403 Forbidden"));
}

namespace
{
// A stored stream with a payload of several download buffers, so that decoding starts before
// the body has arrived.
std::vector<uint8_t> LargeStoredStream()
{
    StreamFileDescription description;
    // Stored without compression, so the file can't shrink below its three buffers of padding.
    description.compressed = false;
    std::vector<uint8_t> padding(3 * kDownloadBufferSize);
    // Gives the payload changing bytes: the product is cut to 8 bits, so index 36 gives 252 and
    // index 37 gives 259 - 256 = 3.
    for (size_t i = 0; i < padding.size(); ++i)
        padding[i] = (uint8_t)(i * 7);
    description.files.push_back({ "CAB-padding", padding });
    std::vector<uint8_t> file;
    WriteStreamFile(description, file);
    return file;
}
}

TEST_F(WWWNet, StreamBodyIsDecodedWhileItArrives)
{
    const std::vector<uint8_t> stream = LargeStoredStream();
    ASSERT_FALSE(stream.empty());
    LoopbackHttpServer::Response response = Body(std::string(stream.begin(), stream.end()));
    // Two full buffers and a little more get through, enough for the decoder to start, while the
    // rest of the stream waits behind the gate.
    response.bytesBeforeGate = 2 * kDownloadBufferSize + 100;
    m_Server.Route("/stream", response);
    DownloadHandle download(WWW::Create(m_Server.Url("/stream").c_str(), nullptr, -1, WWW::WWWHeaders()));
    ASSERT_TRUE(m_Server.WaitForGateReached());
    // The stream object appears only once data has come in, so the null test must stand before the
    // buffer count.
    ASSERT_TRUE(Eventually([&] { return download->GetKorvaWebStream() != nullptr && download->GetKorvaWebStream()->GetDecodedBufferCount() >= 1; }));
    EXPECT_TRUE(download->GetKorvaWebStream()->IsHeaderParsed());
    EXPECT_FALSE(download->IsDone());
    // Part of the body is still held back here, so a count of the bytes received could not give
    // this size.
    EXPECT_EQ(stream.size(), download->GetEstimatedDownloadSize());
    m_Server.OpenGate();
    download->BlockUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(nullptr, download->GetError());
    // BlockUntilDone has to cover the decoder as well as the transfer, since nothing else is
    // waited for before this check.
    EXPECT_TRUE(download->GetKorvaWebStream()->IsDecompressionFinished());
    EXPECT_EQ(stream.size(), download->GetSize());
}

// The body is four buffers long, so a decoder, if one were started by size alone, would have had
// plenty to work on; the signature has to decide.
TEST_F(WWWNet, BodyWithoutAStreamSignatureIsNeverFedToADecoder)
{
    // Longer than a stream header and starting like one, but with another signature.
    std::string body = "KorvaWed";
    body.append(size_t(4 * kDownloadBufferSize), 'z');
    m_Server.Route("/plain", Body(body));
    // Taken before the download exists, so that the comparison below also notices a stream that
    // was created but is not handed out by GetKorvaWebStream.
    const size_t streamsBefore = KorvaWebStream::GetLiveStreamCount();
    DownloadHandle download(WWW::Create(m_Server.Url("/plain").c_str(), nullptr, -1, WWW::WWWHeaders()));
    EXPECT_EQ(body.size(), download->GetSize());
    EXPECT_EQ(nullptr, download->GetKorvaWebStream());
    EXPECT_EQ(streamsBefore, KorvaWebStream::GetLiveStreamCount());
    EXPECT_EQ(nullptr, download->GetError());
}

TEST_F(WWWNet, CancelledStreamDownloadStillComesToAnEnd)
{
    const std::vector<uint8_t> stream = LargeStoredStream();
    LoopbackHttpServer::Response response = Body(std::string(stream.begin(), stream.end()));
    // One full buffer gets through, so the decoder exists when the cancel comes, but its stream is
    // far from complete.
    response.bytesBeforeGate = kDownloadBufferSize + 100;
    m_Server.Route("/stream", response);
    DownloadHandle download(WWW::Create(m_Server.Url("/stream").c_str(), nullptr, -1, WWW::WWWHeaders()));
    ASSERT_TRUE(m_Server.WaitForGateReached());
    ASSERT_TRUE(Eventually([&] { return download->GetKorvaWebStream() != nullptr; }));
    download->Cancel();
    // The final feed lets the decoder end with its own error instead of waiting for ever.
    download->BlockUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("WWW request was cancelled", ErrorOf(*download));
    // Asks only whether the decoder has ended, not whether it decompressed everything, because the
    // rest of the stream never arrived.
    EXPECT_TRUE(download->GetKorvaWebStream()->IsFinished());
    // Opened last, so that everything above had to work without the rest of the body.
    m_Server.OpenGate();
}
