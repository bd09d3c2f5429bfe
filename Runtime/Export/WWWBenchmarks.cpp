// Download throughput of a 64 MB body from a loopback server: ours (a WWW with its thread,
// Content-Length sizing and growth) against libcurl's easy interface writing into a vector,
// in the same run. Both report bytes per second; quote the ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <curl/curl.h>

#include "Runtime/Export/WWW.h"
#include "Tests/Framework/LoopbackHttpServer.h"

namespace
{
const size_t kBodySize = 64u * 1024u * 1024u;

// One server for both benchmarks, started on first use.
LoopbackHttpServer& BodyServer()
{
    static LoopbackHttpServer* server = nullptr;
    if (server == nullptr)
    {
        server = new LoopbackHttpServer();
        server->Start();
        LoopbackHttpServer::Response response;
        response.body.assign(kBodySize, 'k');
        for (size_t i = 0; i < kBodySize; i += 4096)
            response.body[i] = (char)(i >> 12);
        server->Route("/body", response);
    }
    return *server;
}

size_t AppendToVector(char* bytes, size_t size, size_t count, void* target)
{
    std::vector<char>& body = *static_cast<std::vector<char>*>(target);
    body.insert(body.end(), bytes, bytes + size * count);
    return size * count;
}

void BM_WWWDownload64MB(benchmark::State& state)
{
    const std::string url = BodyServer().Url("/body");
    for (auto _ : state)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
        const size_t size = download->GetSize();
        if (size != kBodySize || download->GetError() != nullptr)
            state.SkipWithError("download failed");
        benchmark::DoNotOptimize(download->GetData());
        download->Release();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBodySize);
}
BENCHMARK(BM_WWWDownload64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlEasyDownload64MB(benchmark::State& state)
{
    const std::string url = BodyServer().Url("/body");
    for (auto _ : state)
    {
        std::vector<char> body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendToVector);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK || body.size() != kBodySize)
            state.SkipWithError("download failed");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBodySize);
}
BENCHMARK(BM_CurlEasyDownload64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
}
