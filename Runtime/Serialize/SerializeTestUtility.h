// Helpers of the serialization tests: writing a value to bytes and reading it back through the
// streamed transfer functions, and counting the log lines a call produces.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace SerializeTest
{
template<bool kSwap, class T>
dynamic_array<uint8_t> WriteToBytes(T& data, int32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    write.Transfer(data, "Base");
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    return bytes;
}

// True when the read met no error and ended exactly at the end of the bytes.
template<bool kSwap, class T>
bool ReadFromBytes(T& data, dynamic_array<uint8_t>& bytes, int32_t flags = 0)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> read;
    read.Init(flags);
    read.GetCache().InitRead(source, 0, bytes.size());
    read.Transfer(data, "Base");
    const size_t end = read.GetCache().End();
    return !read.DidReadFail() && end == bytes.size();
}

inline dynamic_array<uint8_t> Bytes(std::initializer_list<uint8_t> values)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(values.begin(), values.end());
    return bytes;
}

inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Counts the occurrences of text in what the engine logs while the capture runs.
class LogCapture
{
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture()
    {
        if (!m_Stopped)
            testing::internal::GetCapturedStdout();
    }
    const std::string& Stop()
    {
        if (!m_Stopped)
            m_Text = testing::internal::GetCapturedStdout();
        m_Stopped = true;
        return m_Text;
    }
    int Count(const std::string& text)
    {
        Stop();
        int count = 0;
        for (size_t at = m_Text.find(text); at != std::string::npos; at = m_Text.find(text, at + text.size()))
            ++count;
        return count;
    }

private:
    std::string m_Text;
    bool m_Stopped = false;
};
}
