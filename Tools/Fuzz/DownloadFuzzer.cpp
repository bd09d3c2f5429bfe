// libFuzzer target of the download callbacks: every input is a loopback server's answer to a
// download (its head and body as they stand, after a redirect that the first byte may ask for),
// received through libcurl into the body, the response headers, the status error and the
// stream decoder, as a script's download receives it. A redirect leads to the same server, to a
// server on another port, or to a protocol a download may not follow; a script's header must
// never reach the other port, a refused redirect must end in an error and reach nobody, and the
// body must stay within the download size limit.
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/WWWCurl.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/LoopbackHttpServer.h"

namespace
{
// Small enough that a stream stating more is refused rather than kept.
const uint64_t kFuzzDownloadSizeLimit = 4u << 20;
const char kScriptHeader[] = "X-Fuzz-Key";

LoopbackHttpServer* gServer = nullptr;
LoopbackHttpServer* gOtherServer = nullptr;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

enum RedirectTarget
{
    kNoRedirect,
    kSameServer,
    kOtherServer,
    kLocalFile,
    kGopher,
    kTargetCount
};

// The fuzzed head may not send the download elsewhere: only the target chosen here is a
// Location, so every connection stays on loopback.
std::string WithoutLocation(std::string head)
{
    for (size_t at = 0; at + 8 <= head.size(); ++at)
    {
        if (strncasecmp(head.c_str() + at, "location", 8) == 0)
            head[at] = 'X';
    }
    return head;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    SetDownloadSizeLimit(kFuzzDownloadSizeLimit);
    // The system's proxy would take the requests off loopback.
    setenv("no_proxy", "*", 1);
    gServer = new LoopbackHttpServer();
    gOtherServer = new LoopbackHttpServer();
    if (!gServer->Start() || !gOtherServer->Start())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t headEnd = rest.find("\r\n\r\n");
    LoopbackHttpServer::Response answer;
    answer.rawHead = WithoutLocation(headEnd == std::string::npos ? rest + "\r\n\r\n" : rest.substr(0, headEnd + 4));
    answer.body = headEnd == std::string::npos ? std::string() : rest.substr(headEnd + 4);

    const RedirectTarget target = (RedirectTarget)((control & 7) % kTargetCount);
    const int statuses[] = { 301, 302, 303, 307, 308 };
    const bool post = (control & 0x40) != 0;
    gServer->ClearRequests();
    gOtherServer->ClearRequests();
    const int otherConnections = gOtherServer->ConnectionCount();
    std::string url = gServer->Url("/fuzz");
    if (target == kNoRedirect)
        gServer->Route("/fuzz", answer);
    else
    {
        const std::string locations[] = { "", "/target", gOtherServer->Url("/target"), "file:///etc/hostname", "gopher://127.0.0.1:1/1fuzz" };
        LoopbackHttpServer::Response redirect;
        redirect.status = statuses[(control >> 3) % 5];
        redirect.reason = "Moved";
        redirect.headers.push_back({ "Location", locations[target] });
        gServer->Route("/fuzz", redirect);
        gServer->Route("/target", answer);
        gOtherServer->Route("/target", answer);
    }

    WWW::WWWHeaders headers;
    headers[kScriptHeader] = "secret";
    const std::string form = "fuzz=1";
    WWW* download = WWW::Create(url.c_str(), post ? form.data() : nullptr, post ? (int)form.size() : -1, headers);
    download->BlockUntilDone();
    if (download->GetSize() > kFuzzDownloadSizeLimit)
        abort();
    download->GetResponseHeaders();
    const char* error = download->GetError();
    if ((target == kLocalFile || target == kGopher) && (error == nullptr || static_cast<WWWCurl*>(download)->GetResult() == 0))
        abort();
    if (KorvaWebStream* stream = download->GetKorvaWebStream())
    {
        if (!stream->IsFinished())
            abort();
    }
    download->Release();

    for (const LoopbackHttpServer::Request& request : gOtherServer->Requests())
    {
        if (request.HeaderCount(kScriptHeader) != 0)
            abort();
    }
    if (target != kOtherServer && gOtherServer->ConnectionCount() != otherConnections)
        abort();
    return 0;
}
