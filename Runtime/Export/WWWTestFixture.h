// What the download tests share: a loopback server started for each test, the log captured,
// a handle that releases its download, and the body and error of a finished download as text.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Export/WWWCurl.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/TestLogCapture.h"

class WWWNet : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Server.Start()); }
    void TearDown() override { m_Server.Stop(); }

    static LoopbackHttpServer::Response Body(const std::string& body)
    {
        LoopbackHttpServer::Response response;
        response.body = body;
        return response;
    }

    static LoopbackHttpServer::Response Redirect(int status, const char* reason, const char* location)
    {
        LoopbackHttpServer::Response response;
        response.status = status;
        response.reason = reason;
        response.headers.push_back({ "Location", location });
        return response;
    }

    // The download's body as text, after waiting for it.
    static std::string BodyOf(WWW& download)
    {
        const size_t size = download.GetSize();
        const uint8_t* data = download.GetData();
        return data != nullptr ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    }

    static std::string ErrorOf(WWW& download)
    {
        const char* error = download.GetError();
        return error != nullptr ? error : "";
    }

    // Polls with a bound; the download's own thread is what changes the state.
    template<class Condition>
    static bool Eventually(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    LoopbackHttpServer m_Server;
    TestLogCapture m_Log;
};

struct DownloadHandle
{
    explicit DownloadHandle(WWW* download) : www(download) {}
    ~DownloadHandle() { www->Release(); }
    DownloadHandle(const DownloadHandle&) = delete;
    DownloadHandle& operator=(const DownloadHandle&) = delete;
    WWW* operator->() const { return www; }
    WWW& operator*() const { return *www; }
    WWW* www;
};

inline WWWCurl& AsCurl(WWW& download)
{
    return static_cast<WWWCurl&>(download);
}
