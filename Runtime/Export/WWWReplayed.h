// WWWReplayed: a download that a replay of the record-and-replay log serves from the file the
// recording saved for its URL, in place of the network. Its bytes are all there at creation.
#pragma once

#include <string>

#include "Runtime/Export/WWW.h"
#include "Runtime/Threads/Mutex.h"

class WWWReplayed : public WWW
{
public:
    WWWReplayed(const char* url, const std::string& path, bool cached, int cacheVersion, uint32_t expectedCRC);
    ~WWWReplayed() override;

    const uint8_t* GetData() override { return m_Data; }
    const uint8_t* GetPartialData() const override { return m_Data; }
    size_t GetSize() override { return m_Size; }
    size_t GetPartialSize() const override { return m_Size; }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override { m_Mutex.Lock(); }
    void UnlockPartialData() override { m_Mutex.Unlock(); }
    void Cancel() override {}
    float GetProgress() const override { return 1.0f; }
    float GetUploadProgress() const override { return 1.0f; }
    const char* GetError() override { return m_Error.empty() ? nullptr : m_Error.c_str(); }
    void SetError(const char* error) override { m_Error = error != nullptr ? error : ""; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return kWWWTypeCurl; }
    bool IsDownloadingDone() const override { return true; }

private:
    std::string m_Url;
    std::string m_Error;
    uint8_t* m_Data;
    size_t m_Size;
    Mutex m_Mutex;
};
