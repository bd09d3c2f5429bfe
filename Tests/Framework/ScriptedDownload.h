// Test double of a download: its bytes arrive as the test says, and the test sets its progress,
// estimated time to completion and whether it is done. Its partial data is guarded by a real
// lock, and reading the partial data or its size without holding it fails the test, as the
// download thread would make such a read unsafe. Made with KORVA_NEW under kMemCurl and given
// up with Release, as every download.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW.h"

class ScriptedDownload : public WWW
{
public:
    ScriptedDownload(std::string url, std::vector<uint8_t> bytes) : WWW(false, 0, 0), m_Url(std::move(url)), m_Bytes(std::move(bytes)) {}

    static ScriptedDownload* Make(const std::string& url, std::vector<uint8_t> bytes = {})
    {
        return KORVA_NEW(ScriptedDownload, kMemCurl)(url, std::move(bytes));
    }

    // The first count bytes have arrived, with this progress; done when all have.
    void Arrive(size_t count, float progress)
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        m_Arrived = std::min(count, m_Bytes.size());
        m_Progress = progress;
        m_Done = m_Arrived == m_Bytes.size() && progress >= 1.0f;
    }
    void ArriveAll() { Arrive(m_Bytes.size(), 1.0f); }
    void SetETA(double seconds) { m_ETA = seconds; }
    void SetDone(bool done) { m_Done = done; }

    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() const override
    {
        ExpectLocked();
        return m_Bytes.data();
    }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() const override
    {
        ExpectLocked();
        return m_Arrived;
    }
    double GetETA() const override { return m_ETA; }
    void LockPartialData() override
    {
        m_Lock.lock();
        if (m_Depth++ == 0)
            m_Holder = std::this_thread::get_id();
    }
    void UnlockPartialData() override
    {
        if (--m_Depth == 0)
            m_Holder = std::thread::id();
        m_Lock.unlock();
    }
    void Cancel() override {}
    float GetProgress() const override { return m_Progress.load(); }
    float GetUploadProgress() const override { return 1.0f; }
    const char* GetError() override { return nullptr; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override { return m_Done.load(); }
    void BlockUntilDone() override {}
    int GetType() const override { return kWWWTypeCurl; }
    bool IsDownloadingDone() const override { return m_Done.load(); }

private:
    void ExpectLocked() const
    {
        EXPECT_EQ(m_Holder, std::this_thread::get_id()) << "the partial data is read without its lock";
    }

    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    size_t m_Arrived = 0;
    std::atomic<float> m_Progress { 0.0f };
    std::atomic<double> m_ETA { 0.0 };
    std::atomic<bool> m_Done { false };
    mutable std::recursive_mutex m_Lock;
    int m_Depth = 0;
    std::thread::id m_Holder;
};
