// Test helper: collects every line logged while it lives, from any thread, instead of printing
// it, so that a test can assert on the messages. One capture at a time.
#pragma once

#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class TestLogCapture
{
public:
    TestLogCapture()
    {
        Clear();
        SetLogEntryHandler(Capture);
    }
    ~TestLogCapture() { SetLogEntryHandler(nullptr); }
    TestLogCapture(const TestLogCapture&) = delete;
    TestLogCapture& operator=(const TestLogCapture&) = delete;

    std::vector<std::string> GetLines() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    // Lines holding the text anywhere.
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : GetLines())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    // Whether a line begins with the text.
    bool HasLineStartingWith(const std::string& start) const
    {
        for (const std::string& line : GetLines())
            if (line.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : GetLines())
            text += line;
        return text;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

    // Also usable as a handler of its own, where a test installs it by hand (a death test's
    // child, a handler saved and restored around a call).
    static bool Capture(LogType, const char* format, va_list args)
    {
        // Large enough for the longest reports (the out-of-memory overview, the GL block).
        static thread_local char buffer[40000];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(buffer);
        return false;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};
